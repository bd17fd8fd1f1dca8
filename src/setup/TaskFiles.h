#pragma once

#include <QString>

/**
 * The five task batch files the report scheduler can run: "M1Task.Bat" to "M5Task.Bat" in the program directory
 * `programDir`, found without regard to case. A task whose file is missing does nothing; the file is started
 * without waiting for it, and a failure to start it is not reported.
 */
void RunM1Task(const QString& programDir);
void RunM2Task(const QString& programDir);
void RunM3Task(const QString& programDir);
void RunM4Task(const QString& programDir);
void RunM5Task(const QString& programDir);

/** Starts task `number` (1 to 5) of `programDir`; false when its file is not there. */
bool runTaskFile(int number, const QString& programDir);
