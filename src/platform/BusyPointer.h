#pragma once

#include <functional>

/**
 * Shows the hourglass mouse pointer for its lifetime, for a long operation that runs without letting window
 * messages in. The logic libraries hold one; the windows layer says how it is shown (installBusyPointer in
 * platform/ui/BusyPointerUi.h); without that it does nothing.
 */
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

    /** Ends the hourglass early, before a message box of the operation shows; the destructor then does nothing. */
    void restore();

    /** How the pointer is shown and restored; empty functions do nothing. */
    static void setHooks(std::function<void()> show, std::function<void()> restore);

private:
    bool m_shown = false;
};
