#include "setup/TaskFiles.h"

#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"

#include <QFileInfo>

bool runTaskFile(int number, const QString& programDir)
{
    if (number < 1 || number > 5)
        return false;
    const QString path = programDir + QStringLiteral("M%1Task.Bat").arg(number);
    if (!QFileInfo(resolveFileNoCase(path)).isFile())
        return false;
    // A task that cannot be started is not reported: the file was there.
    processStarter().start(path);
    return true;
}

void RunM1Task(const QString& programDir)
{
    runTaskFile(1, programDir);
}

void RunM2Task(const QString& programDir)
{
    runTaskFile(2, programDir);
}

void RunM3Task(const QString& programDir)
{
    runTaskFile(3, programDir);
}

void RunM4Task(const QString& programDir)
{
    runTaskFile(4, programDir);
}

void RunM5Task(const QString& programDir)
{
    runTaskFile(5, programDir);
}
