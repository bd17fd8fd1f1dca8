#include "setup/TaskFiles.h"

#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "records/Program.h"

#include <QFileInfo>

bool runTaskFile(int number)
{
    if (number < 1 || number > 5)
        return false;
    const QString path = program().settings.ProgramDir + QStringLiteral("M%1Task.Bat").arg(number);
    if (!QFileInfo(resolveFileNoCase(path)).isFile())
        return false;
    // A task that cannot be started is not reported: the file was there.
    processStarter().start(path);
    return true;
}

void RunM1Task()
{
    runTaskFile(1);
}

void RunM2Task()
{
    runTaskFile(2);
}

void RunM3Task()
{
    runTaskFile(3);
}

void RunM4Task()
{
    runTaskFile(4);
}

void RunM5Task()
{
    runTaskFile(5);
}
