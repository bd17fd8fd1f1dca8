#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

/** The one source of "now" for the whole program; tests replace it. */
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    /** Replaces the source; an empty function restores the system clock. */
    static void setSource(std::function<QDateTime()> source);
    /** A fixed time until the next setSource or reset (tests). */
    static void setFixed(const QDateTime& at);
    static void reset() { setSource({}); }
};
