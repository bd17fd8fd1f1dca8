#pragma once

#include <Qt>

class QLabel;
class QMainWindow;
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

/**
 * The same caption across the top of a main window, above its menu bar: the window lays out its menu bar and
 * client area below the strip, as they were below a title bar.
 */
QLabel* addCaptionBar(QMainWindow& window);
