#pragma once

/**
 * The five task batch files the report scheduler can run: "M1Task.Bat" to "M5Task.Bat" in the program directory,
 * found without regard to case. A task whose file is missing does nothing; the file is started without waiting
 * for it, and a failure to start it is not reported.
 */
void RunM1Task();
void RunM2Task();
void RunM3Task();
void RunM4Task();
void RunM5Task();

/** Starts task `number` (1 to 5); false when its file is not there. */
bool runTaskFile(int number);
