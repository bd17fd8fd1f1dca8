#pragma once

/** The system bell. */
void systemBeep();
