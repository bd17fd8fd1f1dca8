#pragma once

#include <functional>

/** The system bell; right after another bell it waits its turn, as in a series. */
void systemBeep();

/**
 * `count` bells a short time apart, from a timer: each stays a bell of its own (bells in one burst merge
 * into one) and the window keeps running meanwhile. The first sounds at once; a second series while one
 * is sounding adds its bells to those still to come.
 */
void beepTimes(int count);

/** Time between two bells of a series. */
constexpr int kBeepSpacingMs = 200;

/** Replaces the bell, so that tests can count bells; an empty function restores it. */
void setBeepSound(std::function<void()> sound);
