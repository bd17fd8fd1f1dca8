#pragma once

#include <QString>
#include <QStringList>

/**
 * Starts programs and the site's batch files without waiting for them. The arguments go to the program
 * as they are: nothing is ever put together into a command line for a shell to split.
 */
class ProcessStarter {
public:
    virtual ~ProcessStarter() = default;
    /**
     * Starts `program` with `arguments` in the program directory (the current directory). A name ending
     * in ".bat" (any case) is a shell script run by /bin/sh; its name is matched without regard to case
     * and it must exist. A name without "/" is looked up on the search path. True when it started.
     */
    virtual bool start(const QString& program, const QStringList& arguments = {});
};

/** The program's starter; tests install one that records what would have run. */
ProcessStarter& processStarter();
/** Null restores the real starter. */
void setProcessStarter(ProcessStarter* starter);
