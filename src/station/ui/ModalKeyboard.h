#pragma once

/**
 * Every modal window takes the keyboard when it opens. A window manager would give it; without one (a kiosk,
 * a station served over VNC) the keyboard stayed where it was and Enter reached nothing.
 */
void installModalKeyboard();
