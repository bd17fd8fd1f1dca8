#pragma once

/**
 * Every window that opens for the person at the station takes the keyboard when it opens, modal or not, and
 * when a window closes while the keyboard was in it, the window shown before it takes the keyboard back. A
 * window manager would do both; without one (a kiosk, a station served over VNC) the keyboard stayed where it
 * was, Enter reached nothing and a wedge reader's scan was lost. A window that only shows something and must
 * leave the keyboard where it is says so with Qt::WA_ShowWithoutActivating.
 */
void installWindowKeyboard();
