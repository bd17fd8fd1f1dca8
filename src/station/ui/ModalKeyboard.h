#pragma once

/**
 * Every modal window takes the keyboard when it opens, and when a window closes while the keyboard was in it,
 * the window shown before it takes the keyboard back. A window manager would do both; without one (a kiosk, a
 * station served over VNC) the keyboard stayed where it was, Enter reached nothing and a wedge reader's scan
 * was lost.
 */
void installModalKeyboard();
