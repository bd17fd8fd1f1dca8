#include "station/ui/WindowCaption.h"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace {

/** Keeps the strip's text equal to its window's title. */
class CaptionFollower : public QObject {
public:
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

} // namespace

Qt::WindowFlags withoutControlBox(Qt::WindowType type)
{
    return type | Qt::FramelessWindowHint;
}

QLabel* addCaptionStrip(QWidget& window)
{
    auto* strip = new QLabel(window.windowTitle(), &window);
    strip->setObjectName(QStringLiteral("Caption"));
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
