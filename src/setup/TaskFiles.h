#pragma once

/**
 * The five task batch files the report scheduler can run: "M1Task.Bat" to "M5Task.Bat" in the program directory,
 * found without regard to case. A task whose file is missing does nothing; the file is started without waiting
 * for it, and a failure to start it is not reported. Each returns whether its file was there, which the
 * scheduler's notice says.
 */
bool RunM1Task();
bool RunM2Task();
bool RunM3Task();
bool RunM4Task();
bool RunM5Task();
