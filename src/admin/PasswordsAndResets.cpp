#include "admin/PasswordsAndResets.h"

#include "admin/RecordsInStep.h"
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/TextFile.h"
#include "records/LogFile.h"
#include "records/NamesFile.h"
#include "records/RecordsEdit.h"
#include "records/SettingsFile.h"
#include "station/AdminSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>

namespace {

const QString kChooseAnotherName = QStringLiteral("Please choose another name.");
const QString kNotCopied =
    QStringLiteral(" The log file was not copied due to an error, so the file will not be reset.");

/** Ends a password command with the administrator logged in, as a right password would. */
void restoreLogIn()
{
    setAdministratorLoggedIn(true);
}

void endLogIn()
{
    setAdministratorLoggedIn(false);
}

/** The present password, asked unless logged in; false when it was wrong (the command then ends logged out). */
bool presentPasswordAccepted(AdminPrompts& prompts, const Settings& settings, const QString& prompt,
                             const QString& wrongText)
{
    if (administratorLoggedIn())
        return true;
    const std::optional<QString> typed = prompts.password(prompt);
    if (typed && verifyPassword(settings.AdminPassword, *typed))
        return true;
    endLogIn();
    prompts.message(wrongText);
    return false;
}

/**
 * The new password, asked until two entries agree; a text that may not be a password is refused and asked
 * again. Nothing when a prompt was cancelled.
 */
std::optional<QString> askNewPassword(AdminPrompts& prompts, const QString& prompt, const QString& confirmPrompt)
{
    for (;;) {
        const std::optional<QString> first = prompts.password(prompt);
        if (!first)
            return std::nullopt;
        if (const NewPasswordProblem problem = checkNewPassword(*first); problem != NewPasswordProblem::None) {
            prompts.message(newPasswordRefusalText(problem));
            continue;
        }
        const std::optional<QString> second = prompts.password(confirmPrompt);
        if (!second)
            return std::nullopt;
        if (*first == *second)
            return first;
    }
}

/** A path's canonical form for comparing, also for a file that does not exist yet. */
QString canonicalPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString dir = QFileInfo(info.absolutePath()).canonicalFilePath();
    return dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : dir + QLatin1Char('/') + info.fileName();
}

bool samePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

/** The files the program itself reads or writes, which a backup must never replace. */
QStringList programFiles(const Settings& s)
{
    QStringList files = {s.SettingsPath,    s.ScheduleFilePath, s.AutoGenHelpPath,   s.LeaveHelpPath,
                         s.HelpFilePath,    s.NetworkHelpPath,  s.LabelTemplatePath, s.PartnerManualPath,
                         s.MakerManualPath, s.NamesPath,        logSpoolPath()};
    for (const ReportFileNames& report : kReportFileNames)
        files << s.*report.textPath << s.*report.csvPath;
    for (const char* name : {"KESTROVA.INI", "NAMES.TXT", "LOG.TXT", "GENREPORTS.TXT", "NetList.txt", "Namebak1.txt",
                             "Namebak2.txt", "logbak1.txt", "logbak2.txt", "LogHist.txt"})
        files << s.ProgramDir + QLatin1String(name);
    if (QCoreApplication::instance())
        files << QCoreApplication::applicationFilePath();
    return files;
}

/** Batch files, programs and the like in the program directory are the program's own whatever their name. */
bool isProgramTypeInProgramDir(const QString& canonicalTarget, const Settings& settings)
{
    const QString programDir = canonicalPath(settings.ProgramDir.isEmpty() ? QStringLiteral(".") : settings.ProgramDir);
    const QFileInfo info(canonicalTarget);
    if (!samePath(QDir::cleanPath(info.absolutePath()), programDir))
        return false;
    const QString suffix = info.suffix().toUpper();
    return suffix == QLatin1String("BAT") || suffix == QLatin1String("PIF") || suffix == QLatin1String("EXE") ||
           suffix == QLatin1String("INI") || suffix == QLatin1String("PDF");
}

QString resolvePathNoCase(const QString& absolute)
{
    const QStringList parts = QDir::cleanPath(absolute).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = QStringLiteral("/");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString exact = QDir(current).filePath(parts[i]);
        if (QFileInfo::exists(exact) || QFileInfo(exact).isSymLink()) {
            current = exact;
            continue;
        }
        QString match;
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& entry : entries) {
            if (entry.compare(parts[i], Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty()) {
            // Not on the disk: the rest is a new name, spelled as given.
            for (qsizetype j = i; j < parts.size(); ++j)
                current = QDir(current).filePath(parts[j]);
            return current;
        }
        current = QDir(current).filePath(match);
    }
    return current;
}

/** Appends what the open file `fd` holds from `taken` on to `target`, as it is; `taken` moves on by what went in. */
bool appendTail(int fd, qint64& taken, const QString& target)
{
    QByteArray bytes;
    if (!readFrom(fd, taken, bytes))
        return false;
    if (bytes.isEmpty())
        return true;
    if (!appendBytesAsTheyAre(target, bytes))
        return false;
    taken += bytes.size();
    return true;
}

/**
 * Appends to the backup what the log open as `fd` holds beyond the `taken` bytes the backup has of it, until it
 * gains nothing more; `taken` moves on by what went in.
 */
bool appendGrowth(int fd, qint64& taken, const QString& target)
{
    while (statOpenFile(fd).size > taken) {
        if (!appendTail(fd, taken, target))
            return false;
    }
    return true;
}

bool appendGrowth(const QString& moved, qint64& taken, const QString& target)
{
    ReadOnlyFile in(moved);
    return in.open() && appendGrowth(in.fd(), taken, target);
}

} // namespace

QString passwordNotStoredText()
{
    return QStringLiteral("The password could not be stored.  The old password is kept.");
}

void ChangeEmployeePassword(AdminPrompts& prompts, Settings& settings)
{
    if (!presentPasswordAccepted(prompts, settings, QStringLiteral("Enter the present main administrator password."),
                                 QStringLiteral("Administrator password is incorrect")))
        return;
    const std::optional<QString> chosen = askNewPassword(prompts, QStringLiteral("Enter the new Employee password."),
                                                         QStringLiteral("Confirm the new Employee password."));
    restoreLogIn();
    if (!chosen)
        return;
    const std::optional<QString> stored = hashPassword(*chosen);
    if (!stored) {
        prompts.message(passwordNotStoredText());
        return;
    }
    settings.VacationPassword = *stored;
    SaveSettings(settings);
}

void ChangeAdminPassword(AdminPrompts& prompts, Settings& settings)
{
    if (!presentPasswordAccepted(prompts, settings, QStringLiteral("Enter the old administrator password."),
                                 QStringLiteral("Old password is incorrect")))
        return;
    const std::optional<QString> chosen =
        askNewPassword(prompts, QStringLiteral("Enter the new administrator password."),
                       QStringLiteral("Confirm the new administrator password."));
    if (!chosen) {
        endLogIn();
        return;
    }
    const std::optional<QString> stored = hashPassword(*chosen);
    if (!stored) {
        restoreLogIn();
        prompts.message(passwordNotStoredText());
        return;
    }
    settings.AdminPassword = *stored;
    restoreLogIn();
    SaveSettings(settings);
}

void UseAdminPassword(AdminPrompts& prompts, const Settings& settings)
{
    endLogIn();
    if (settings.AdminPassword.isEmpty())
        prompts.message(QStringLiteral(
            " There is no password entered.  Please use the Change Password item to create a password."));
}

QString logBackupPath(const QString& answer)
{
    if (answer.isEmpty())
        return {};
    const QString upper = answer.toUpper();
    return resolvePathNoCase(QDir::current().absoluteFilePath(upper));
}

BackupTargetProblem checkLogBackupTarget(const QString& target, const Settings& settings)
{
    if (target.isEmpty())
        return BackupTargetProblem::Empty;
    const QString canonical = canonicalPath(target);
    if (samePath(canonical, canonicalPath(resolveFileNoCase(settings.LogPath))))
        return BackupTargetProblem::IsTheLog;
    if (QFileInfo(canonical).isDir())
        return BackupTargetProblem::Directory;
    if (isProgramTypeInProgramDir(canonical, settings))
        return BackupTargetProblem::ProgramFile;
    for (const QString& file : programFiles(settings)) {
        if (!file.isEmpty() && samePath(canonical, canonicalPath(resolveFileNoCase(file))))
            return BackupTargetProblem::ProgramFile;
    }
    return BackupTargetProblem::None;
}

void ResetLogFile(AdminPrompts& prompts, const Settings& settings)
{
    const QString answer = prompts
                               .input(QStringLiteral("Name of file to copy Log.txt to: "),
                                      QStringLiteral("Name of Log.txt backup file"), QStringLiteral("LOG2.TXT"))
                               .value_or(QString());
    const QString target = logBackupPath(answer);
    if (checkLogBackupTarget(target, settings) != BackupTargetProblem::None) {
        prompts.message(kChooseAnotherName);
        return;
    }
    const QFileInfo targetInfo(target);
    if ((targetInfo.exists() || targetInfo.isSymLink()) &&
        !prompts.yesNo(QStringLiteral("The file ") + target + QStringLiteral(" already exists.  Replace it?")))
        return;

    const QString log = resolveFileNoCase(settings.LogPath);
    // The backup's share of the log is what the copy took, whatever the log gained while it ran.
    qint64 taken = 0;
    // The file copied: a log that another step moved or replaced meanwhile is not this one's growth.
    const FileId copiedId = fileIdOf(log);
    if (!QFileInfo(log).isFile() || !copyFileAtomically(log, target, nullptr, &taken) || fileIdOf(log) != copiedId) {
        prompts.message(kNotCopied);
        return;
    }
    if (!prompts.yesNo(QStringLiteral("Reset the logging file Log.txt?")))
        return;
    const QString notReset = QStringLiteral(" The log file was not reset (i.e. not deleted).");
    // Under the log's lock, what the log gained since the copy goes to the backup and the log is moved aside: an
    // append waiting for the lock then begins a new log. Nothing is asked or shown while the lock is held.
    // Beside it, under a name that a kill meanwhile leaves for anyone to find.
    const QString moved = resetAsidePathFor(log);
    bool copyFailed = false;
    bool movedAside = false;
    {
        FileLock lock;
        if (lock.take(log) == FileLock::Outcome::Held && fileIdOf(lock.fd()) == copiedId) {
            copyFailed = !appendGrowth(lock.fd(), taken, target);
            movedAside = !copyFailed && fileSystem().rename(QFile::encodeName(log), QFile::encodeName(moved)) == 0;
        }
    }
    if (!movedAside) {
        prompts.message(copyFailed ? kNotCopied : notReset);
        return;
    }
    // A writer that keeps no lock may still write into the moved log: that goes to the backup too before it goes.
    if (!appendGrowth(moved, taken, target)) {
        // The log is put back unless a new one has begun; the moved file then keeps the lines.
        if (fileSystem().link(QFile::encodeName(moved), QFile::encodeName(log)) == 0)
            fileSystem().unlink(QFile::encodeName(moved));
        prompts.message(kNotCopied);
        return;
    }
    fileSystem().unlink(QFile::encodeName(moved));
}

void resetAttendanceAfter(EmployeeTable& table, int dayOfYear)
{
    const qint32 count = std::min(table.NameCount, qint32(table.records.size()));
    const int keep = std::clamp(dayOfYear, 0, kAttendanceLength);
    for (qint32 i = 0; i < count; ++i) {
        EmployeeRecord& r = table[i];
        r.Attendance.resize(kAttendanceLength, 'A');
        for (int c = keep; c < kAttendanceLength; ++c)
            r.Attendance[c] = 'A';
        r.UpdateFlag = true;
    }
}

bool ResetVacationSickTime(AdminPrompts& prompts)
{
    if (!prompts.yesNo(QStringLiteral("Reset all employees sick and vacation time for the rest of the year?")))
        return false;
    if (!prompts.yesNo(QStringLiteral(
            "Are you absolutely sure you want to loose all employees sick and vacation time for the rest of the "
            "year? You may want to finish generating any reports you need for last year first, or you might want "
            "to back up the Names.txt file first in case you ever need to generate any reports for last year.")))
        return false;
    const BusyPointer busy;
    const EditResult edit = editRecords(NamesReread::IfNeverHeld, [](EmployeeTable& table) {
        resetAttendanceAfter(table, Clock::today().dayOfYear());
        return EditStep::write();
    });
    if (edit.outcome == EditOutcome::ReadFailed)
        prompts.message(namesNotReadText());
    return edit.stored();
}
