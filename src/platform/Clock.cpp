/*
 * A function-local static holds the source of now. An empty source falls back to the system clock,
 * and setFixed wraps one time in a source.
 */
#include "platform/Clock.h"

namespace {
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> fn;
    return fn;
}
} // namespace

QDateTime Clock::now()
{
    const auto& fn = source();
    return fn ? fn() : QDateTime::currentDateTime();
}

void Clock::setSource(std::function<QDateTime()> fn)
{
    source() = std::move(fn);
}

void Clock::setFixed(const QDateTime& at)
{
    setSource([at] { return at; });
}
