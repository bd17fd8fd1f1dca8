#include "setup/TaskFiles.h"

#include "platform/ProcessStarter.h"
#include "platform/TextFile.h"
#include "records/Program.h"

#include <QFileInfo>

namespace {

bool startTaskFile(int number)
{
    const QString path = program().settings.ProgramDir + QStringLiteral("M%1Task.Bat").arg(number);
    if (!QFileInfo(resolveFileNoCase(path)).isFile())
        return false;
    // A task that cannot be started is not reported: the file was there.
    processStarter().start(path);
    return true;
}

} // namespace

bool RunM1Task()
{
    return startTaskFile(1);
}

bool RunM2Task()
{
    return startTaskFile(2);
}

bool RunM3Task()
{
    return startTaskFile(3);
}

bool RunM4Task()
{
    return startTaskFile(4);
}

bool RunM5Task()
{
    return startTaskFile(5);
}
