#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/** What became of an opener (a viewer, the desktop's opener, a browser) within its wait. */
struct OpenerResult {
    /** Still running at the end of the wait, or exited with status 0 within it. */
    bool started = false;
    /** Its exit status when it exited within the wait; -1 when it could not start, crashed or still runs. */
    int exitCode = -1;
};

/**
 * Starts programs and the site's batch files without waiting for them. The arguments go to the program
 * as they are: nothing is ever put together into a command line for a shell to split.
 */
class ProcessStarter {
public:
    /** How long an opener may take to say that it failed. */
    static constexpr int kOpenerWaitMs = 3000;

    virtual ~ProcessStarter() = default;
    /**
     * Starts `program` with `arguments` in the program directory (the current directory). A name ending
     * in ".bat" (any case) is a shell script run by /bin/sh; its name is matched without regard to case
     * and it must exist. A name without "/" is looked up on the search path. True when it started.
     */
    virtual bool start(const QString& program, const QStringList& arguments = {});
    /**
     * Starts `program` as start() does, and tells `done` what became of it without blocking: as soon as it
     * exits, or after kOpenerWaitMs while it still runs (it is left running). An opener that exits with a
     * failure status within the wait is one that could not be started. `done` is called once, and already
     * before this returns when the program cannot be started at all.
     */
    virtual void startOpener(const QString& program, const QStringList& arguments,
                             std::function<void(OpenerResult)> done);
};

/** The program's starter; tests install one that records what would have run. */
ProcessStarter& processStarter();
/** Null restores the real starter. */
void setProcessStarter(ProcessStarter* starter);
