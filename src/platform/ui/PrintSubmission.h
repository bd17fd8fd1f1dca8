#pragma once

/**
 * Whether the print server took the job that Qt's print engine handed it last (in this thread). Qt submits a
 * job to CUPS when its painter ends and keeps the server's answer to itself; a queue that refuses the job's
 * format would otherwise pass for one that printed. Meaningful only right after a job on a system printer.
 */
bool lastPrintJobAccepted();
