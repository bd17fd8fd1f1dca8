/*
 * Gives frameless station windows a caption they draw themselves. withoutControlBox adds
 * FramelessWindowHint, addCaptionStrip makes a bold white-on-navy label that follows the window
 * title through CaptionFollower, and addCaptionBar also pins that label across a QMainWindow
 * through CaptionBarPlacer. Both helpers are children of the strip, so they die with it, and their
 * filters return false so the window still gets every event.
 */
#include "station/ui/WindowCaption.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPalette>
#include <QWidget>

namespace {

/** Keeps the strip's text equal to its window's title. */
class CaptionFollower : public QObject {
public:
    // As a child of the strip it is destroyed with the strip, and Qt removes its event filter from
    // the window at that point.
    CaptionFollower(QWidget& window, QLabel& strip) : QObject(&strip), m_strip(strip)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            m_strip.setText(static_cast<QWidget*>(watched)->windowTitle());
        return false;
    }

private:
    QLabel& m_strip;
};

/** Keeps the strip across the top of its main window, and the window's own layout below it. */
class CaptionBarPlacer : public QObject {
public:
    // place() runs at once, so the strip is right before the first resize.
    CaptionBarPlacer(QMainWindow& window, QLabel& strip) : QObject(&strip), m_window(window), m_strip(strip)
    {
        window.installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    // Example: for a strip 22 px high the window gets margins (0, 22, 0, 0) and the strip covers
    // (0, 0, width, 22).
    void place()
    {
        // The menu bar and the central widget are placed in the window's contents rectangle.
        const int height = m_strip.sizeHint().height();
        // The margins are set only when they differ, so resizes do not reapply the same ones.
        if (m_window.contentsMargins().top() != height)
            m_window.setContentsMargins(0, height, 0, 0);
        m_strip.setGeometry(0, 0, m_window.width(), height);
    }

    QMainWindow& m_window;
    QLabel& m_strip;
};

} // namespace

Qt::WindowFlags withoutControlBox(Qt::WindowType type)
{
    // Example: Qt::Dialog becomes Qt::Dialog | Qt::FramelessWindowHint.
    return type | Qt::FramelessWindowHint;
}

QLabel* addCaptionStrip(QWidget& window)
{
    auto* strip = new QLabel(window.windowTitle(), &window);
    strip->setObjectName(QStringLiteral("Caption"));
    // Plain text, so a title is never read as rich text.
    strip->setTextFormat(Qt::PlainText);
    strip->setAlignment(Qt::AlignCenter);
    strip->setAutoFillBackground(true);
    strip->setContentsMargins(6, 3, 6, 3);
    QFont font = strip->font();
    font.setBold(true);
    strip->setFont(font);
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 128));
    palette.setColor(QPalette::WindowText, Qt::white);
    strip->setPalette(palette);
    new CaptionFollower(window, *strip);
    return strip;
}

QLabel* addCaptionBar(QMainWindow& window)
{
    QLabel* strip = addCaptionStrip(window);
    new CaptionBarPlacer(window, *strip);
    // The strip sits outside any layout, and a child added to a window that is already shown stays
    // hidden until it is shown.
    strip->show();
    return strip;
}
