#pragma once

#include <QString>

/**
 * The five task batch files the report scheduler can run: "M1Task.Bat" to "M5Task.Bat" in the program directory
 * `programDir`, found without regard to case. A task whose file is missing does nothing; the file is started
 * without waiting for it, and a failure to start it is not reported. Each returns whether its file was there, which
 * the scheduler's notice says.
 */
bool RunM1Task(const QString& programDir);
bool RunM2Task(const QString& programDir);
bool RunM3Task(const QString& programDir);
bool RunM4Task(const QString& programDir);
bool RunM5Task(const QString& programDir);
