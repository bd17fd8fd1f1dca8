/*
 * Starts the five task batch files for the scheduler. Each RunMnTask passes its number to one
 * helper, which builds the file name, checks for the file without regard to case and starts it
 * without waiting.
 */
#include "setup/TaskFiles.h"

#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"

#include <QFileInfo>

namespace {

bool startTaskFile(int number, const QString& programDir)
{
    // The name is appended directly, so programDir has to end with a path separator. For number 3
    // the name appended is "M3Task.Bat".
    const QString path = programDir + QStringLiteral("M%1Task.Bat").arg(number);
    if (!QFileInfo(resolveFileNoCase(path)).isFile())
        return false;
    // A task that cannot be started is not reported: the file was there.
    processStarter().start(path);
    return true;
}

} // namespace

bool RunM1Task(const QString& programDir)
{
    return startTaskFile(1, programDir);
}

bool RunM2Task(const QString& programDir)
{
    return startTaskFile(2, programDir);
}

bool RunM3Task(const QString& programDir)
{
    return startTaskFile(3, programDir);
}

bool RunM4Task(const QString& programDir)
{
    return startTaskFile(4, programDir);
}

bool RunM5Task(const QString& programDir)
{
    return startTaskFile(5, programDir);
}
