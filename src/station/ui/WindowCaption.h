#pragma once

#include <Qt>

class QLabel;
class QWidget;

/**
 * The flags of a station window that has no control box: a window manager gives it no title bar, and so no
 * close, minimize or maximize button, which some window managers add to every window that has a title bar.
 */
Qt::WindowFlags withoutControlBox(Qt::WindowType type);

/**
 * The caption of such a window, drawn in the window itself as a title bar would show it, whole; it follows
 * the window's title.
 */
QLabel* addCaptionStrip(QWidget& window);
