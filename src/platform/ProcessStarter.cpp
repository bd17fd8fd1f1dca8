#include "platform/ProcessStarter.h"

#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

bool ProcessStarter::start(const QString& program, const QStringList& arguments)
{
    if (program.isEmpty())
        return false;
    const QString workDir = QDir::currentPath();
    QString executable;
    QStringList args = arguments;
    if (program.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive)) {
        // sh would start and then fail on a missing script; say so here instead.
        const QFileInfo script(resolveFileNoCase(QDir::current().absoluteFilePath(program)));
        if (!script.isFile())
            return false;
        executable = QStringLiteral("/bin/sh");
        // An absolute path, so that a name beginning with "-" is never taken for an option of sh.
        args.prepend(script.absoluteFilePath());
    } else if (program.contains('/')) {
        const QFileInfo file(resolveFileNoCase(QDir::current().absoluteFilePath(program)));
        if (!file.isFile() || !file.isExecutable())
            return false;
        executable = file.absoluteFilePath();
    } else {
        executable = QStandardPaths::findExecutable(program);
        if (executable.isEmpty())
            return false;
    }
    return QProcess::startDetached(executable, args, workDir);
}

namespace {
ProcessStarter g_real;
ProcessStarter* g_starter = &g_real;
} // namespace

ProcessStarter& processStarter()
{
    return *g_starter;
}

void setProcessStarter(ProcessStarter* starter)
{
    g_starter = starter ? starter : &g_real;
}
