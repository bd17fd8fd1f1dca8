#pragma once

#include <QString>

/**
 * For a command that changes the employee table as it stands and writes it whole: false when the version of the
 * records file on disk was never read whole (its read failed at start-up, leaving the table empty, or at the
 * one-second check) and reading it now fails too. The command must then write nothing, or the file would lose
 * every record the table lacks. True otherwise, the table then holding what is to be written.
 */
bool tableHoldsNamesFile();

/** The box shown when a change was given up because the records file could not be read. */
QString namesNotReadText();
