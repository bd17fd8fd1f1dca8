#include "platform/ui/Beep.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace {
std::function<void()>& sound()
{
    static std::function<void()> s;
    return s;
}

int g_pending = 0;
QElapsedTimer g_lastBell;

void ring()
{
    g_lastBell.start();
    if (sound())
        sound()();
    else
        QApplication::beep();
}

QTimer* beepTimer()
{
    static QPointer<QTimer> timer;
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [] {
            // A timer that fires early, or a bell rung in between, must not make two bells sound as one.
            const qint64 sinceLast = g_lastBell.isValid() ? g_lastBell.elapsed() : kBeepSpacingMs;
            if (sinceLast < kBeepSpacingMs) {
                timer->start(static_cast<int>(kBeepSpacingMs - sinceLast));
                return;
            }
            timer->setInterval(kBeepSpacingMs);
            if (g_pending > 0) {
                --g_pending;
                ring();
            }
            if (g_pending <= 0)
                timer->stop();
        });
    }
    return timer;
}
} // namespace

void systemBeep()
{
    beepTimes(1);
}

void beepTimes(int count)
{
    if (count <= 0)
        return;
    QTimer* timer = beepTimer();
    if (!timer) {
        ring();
        return;
    }
    g_pending += count;
    if (timer->isActive())
        return;
    // Right after another bell this one waits its turn, or the two would sound as one.
    const qint64 sinceLast = g_lastBell.isValid() ? g_lastBell.elapsed() : kBeepSpacingMs;
    if (sinceLast >= kBeepSpacingMs) {
        --g_pending;
        ring();
        if (g_pending == 0)
            return;
        timer->start(kBeepSpacingMs);
    } else {
        timer->start(static_cast<int>(kBeepSpacingMs - sinceLast));
    }
}

void setBeepSound(std::function<void()> s)
{
    sound() = std::move(s);
}
