/*
 * Turns a program name into an executable path and arguments through resolve, then either starts
 * it detached or watches it through a heap QProcess. A watched opener reports once, to whichever
 * of a failure to start, its exit or the kOpenerWaitMs timer comes first. The process deletes
 * itself after a failure to start or an exit, and one still running at the timer stays alive.
 * processStarter returns the starter in g_starter until setProcessStarter installs another.
 */
#include "platform/ProcessStarter.h"

#include "platform/Replaceable.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

/** The executable and its arguments for `program`; false when there is nothing that could run. */
bool resolve(const QString& program, const QStringList& arguments, QString& executable, QStringList& args)
{
    if (program.isEmpty())
        return false;
    args = arguments;
    // A script needs no execute bit, as sh reads it; its path goes ahead of the caller's
    // arguments.
    if (program.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive)) {
        // sh would start and then fail on a missing script; say so here instead.
        const QFileInfo script(resolveFileNoCase(QDir::current().absoluteFilePath(program)));
        if (!script.isFile())
            return false;
        executable = QStringLiteral("/bin/sh");
        // An absolute path, so that a name beginning with "-" is never taken for an option of sh.
        args.prepend(script.absoluteFilePath());
    } else if (program.contains('/')) {
        // A path with a slash is taken from the program directory, its last part matched in any
        // case, and must be an executable file.
        const QFileInfo file(resolveFileNoCase(QDir::current().absoluteFilePath(program)));
        if (!file.isFile() || !file.isExecutable())
            return false;
        executable = file.absoluteFilePath();
    } else {
        // A bare name is found only on the search path.
        executable = QStandardPaths::findExecutable(program);
        if (executable.isEmpty())
            return false;
    }
    return true;
}

} // namespace

bool ProcessStarter::start(const QString& program, const QStringList& arguments)
{
    QString executable;
    QStringList args;
    if (!resolve(program, arguments, executable, args))
        return false;
    return QProcess::startDetached(executable, args, QDir::currentPath());
}

void ProcessStarter::startOpener(const QString& program, const QStringList& arguments,
                                 std::function<void(OpenerResult)> done)
{
    QString executable;
    QStringList args;
    if (!resolve(program, arguments, executable, args)) {
        done({});
        return;
    }
    // Kept until the opener exits, however long that is: deleting a QProcess kills its child.
    auto* process = new QProcess;
    process->setProgram(executable);
    process->setArguments(args);
    process->setWorkingDirectory(QDir::currentPath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);

    // One shared slot, emptied by the first report, makes later reports from the other two sources
    // do nothing.
    auto pending = std::make_shared<std::function<void(OpenerResult)>>(std::move(done));
    auto report = [pending](OpenerResult result) {
        if (!*pending)
            return;
        const auto done = std::move(*pending);
        *pending = nullptr;
        done(result);
    };
    QObject::connect(process, &QProcess::errorOccurred, process, [process, report](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        report({});
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int exitCode, QProcess::ExitStatus status) {
                         const bool normal = status == QProcess::NormalExit;
                         // Exit 0 gives {true, 0}, exit 2 gives {false, 2}, and a crash gives
                         // {false, -1}.
                         report({normal && exitCode == 0, normal ? exitCode : -1});
                         process->deleteLater();
                     });
    // With the process as context, a process deleted first cancels this; one still running counts
    // as started.
    QTimer::singleShot(kOpenerWaitMs, process, [report] { report({true, -1}); });
    process->start();
}

namespace {
Replaceable<ProcessStarter> g_starter;
} // namespace

ProcessStarter& processStarter()
{
    return g_starter.current();
}

void setProcessStarter(ProcessStarter* starter)
{
    g_starter.replace(starter);
}
