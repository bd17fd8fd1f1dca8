/*
 * Two function-local statics hold the show and restore actions, which setHooks replaces. Each
 * BusyPointer runs show when built and restore at most once, with an empty hook skipped.
 */
#include "platform/BusyPointer.h"

namespace {

std::function<void()>& showHook()
{
    static std::function<void()> hook;
    return hook;
}

std::function<void()>& restoreHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

BusyPointer::BusyPointer()
{
    if (showHook())
        showHook()();
    m_shown = true;
}

BusyPointer::~BusyPointer()
{
    restore();
}

void BusyPointer::restore()
{
    if (!m_shown)
        return;
    // This is cleared before the hook runs, so the destructor calls nothing after an early
    // restore.
    m_shown = false;
    if (restoreHook())
        restoreHook()();
}

void BusyPointer::setHooks(std::function<void()> show, std::function<void()> restore)
{
    showHook() = std::move(show);
    restoreHook() = std::move(restore);
}
