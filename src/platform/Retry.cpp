/*
 * Retry pauses that keep the event loop running, scaled by g_scale so that tests can shorten every
 * wait.
 */
#include "platform/Retry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <cmath>

namespace {
double g_scale = 1.0;
}

void setRetryWaitScale(double scale)
{
    g_scale = scale;
}

void waitProcessingEvents(int ms)
{
    QDeadlineTimer deadline(ms);
    // At least one pass, even for 0 ms; without an application object it only sleeps.
    do {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!deadline.hasExpired())
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(5, deadline.remainingTime())));
    } while (!deadline.hasExpired());
}

bool retryWithEvents(int attempts, const std::function<bool()>& attempt, int waitMs)
{
    for (int i = 0; i < attempts; ++i) {
        if (attempt())
            return true;
        // No wait follows the last try.
        if (i + 1 < attempts)
            waitProcessingEvents(static_cast<int>(std::lround(waitMs * g_scale)));
    }
    return false;
}
