#include "records/LogFile.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/FileSystem.h"
#include "platform/Retry.h"
#include "platform/TextFile.h"
#include "records/Messages.h"
#include "records/NumberText.h"
#include "records/Program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cmath>
#include <optional>

namespace {

constexpr int kOpenAttempts = 11;
constexpr int kNameWidth = 20;
constexpr int kIdWidth = 19;
constexpr float kNotUsedDashAbove = 99.98f;

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

QString logPath()
{
    return resolveFileNoCase(program().settings.LogPath);
}

bool appendToLog(const QString& text)
{
    // The name is resolved at each attempt: another station may create the log meanwhile.
    return retryWithEvents(kOpenAttempts, [&] { return appendTextLine(logPath(), text); });
}

enum class Spool { Empty, Waiting, Unreadable };

QString spoolPath()
{
    return resolveFileNoCase(logSpoolPath());
}

QString spoolMarkPath()
{
    return resolveFileNoCase(QFileInfo(logSpoolPath()).dir().filePath(QLatin1String(kLogSpoolMarkFileName)));
}

bool removeFile(const QString& path)
{
    return fileSystem().unlink(QFile::encodeName(path)) == 0 || errno == ENOENT;
}

/**
 * Noted before the spool's lines are appended: the log, its size before the append and how many bytes of the
 * spool go in. A kill after the append and before the spool is emptied is then recognised at the next start.
 */
struct SpoolMark {
    QString log;
    qint64 offset = 0;
    qint64 count = 0;
};

bool writeSpoolMark(const SpoolMark& mark)
{
    return writeTextLinesAtomically(spoolMarkPath(),
                                    {QString::number(mark.offset), QString::number(mark.count), mark.log});
}

std::optional<SpoolMark> readSpoolMark()
{
    const QString path = spoolMarkPath();
    QStringList lines;
    if (!QFileInfo::exists(path) || !readTextLines(path, lines) || lines.size() < 3)
        return std::nullopt;
    SpoolMark mark;
    bool offsetOk = false;
    bool countOk = false;
    mark.offset = lines[0].toLongLong(&offsetOk);
    mark.count = lines[1].toLongLong(&countOk);
    mark.log = lines[2];
    if (!offsetOk || !countOk || mark.offset < 0 || mark.count <= 0)
        return std::nullopt;
    return mark;
}

/** Whether `block` stands in `log` at or after `offset` (other stations may have appended before it). */
bool logHolds(const QString& log, qint64 offset, QByteArrayView block)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return false;
    const QByteArray tail = file.readAll();
    return file.error() == QFileDevice::NoError && tail.indexOf(block) >= 0;
}

bool clearSpool()
{
    const QString path = spoolPath();
    if (removeFile(path))
        return true;
    // A spool that cannot be removed is emptied, so that its lines are not appended twice.
    return writeFileAtomically(path, QByteArray());
}

/** Drops from `lines` (the spool) what an append that was cut off by a kill had already put into the log. */
void settleSpoolMark(QStringList& lines)
{
    const QString markPath = spoolMarkPath();
    const std::optional<SpoolMark> mark = readSpoolMark();
    if (!mark) {
        if (QFileInfo::exists(markPath))
            removeFile(markPath);
        return;
    }
    // The lines that made the bytes of the mark.
    qint64 bytes = 0;
    qsizetype taken = 0;
    while (taken < lines.size() && bytes < mark->count)
        bytes += cp1252::encode(lines[taken++]).size() + 2;
    if (bytes == mark->count && logHolds(mark->log, mark->offset, encodeTextLines(lines.first(taken)))) {
        const QStringList rest = lines.sliced(taken);
        const bool settled = rest.isEmpty() ? clearSpool() : writeTextLinesAtomically(spoolPath(), rest);
        if (!settled)
            return; // the mark stays, so those lines are still not appended again
        lines = rest;
    }
    removeFile(markPath);
}

Spool readSpool(QStringList& lines)
{
    lines.clear();
    const QString path = spoolPath();
    if (QFileInfo::exists(path) && !readTextLines(path, lines))
        return Spool::Unreadable;
    lines.removeAll(QString());
    settleSpoolMark(lines);
    return lines.isEmpty() ? Spool::Empty : Spool::Waiting;
}

/**
 * Appends the waiting lines, followed by `line` when there is one, in one write. The spool is emptied after;
 * true when the log took them.
 */
bool appendWithSpool(const QStringList& pending, const QString& line)
{
    const QString log = logPath();
    const SpoolMark mark{log, statFile(log).size, encodeTextLines(pending).size()};
    writeSpoolMark(mark);
    QStringList all = pending;
    if (!line.isNull())
        all.append(line);
    if (!appendToLog(all.join(QStringLiteral("\r\n")))) {
        removeFile(spoolMarkPath());
        return false;
    }
    if (clearSpool())
        removeFile(spoolMarkPath());
    return true;
}

int g_holdDepth = 0;

} // namespace

QString logOpenErrorText()
{
    return QStringLiteral(" Error opening Log file.  It may be in use. Please try again.");
}

QString FormatReading(float x)
{
    if (x < 0)
        return QStringLiteral("-1.00");
    if (!(x > 0) || !std::isfinite(x))
        return QStringLiteral("0.00");
    return numtext::fixedHalfAway(x, 2, 2);
}

QString formatLogRecord(const QString& fullName, const QString& employeeID, const QDateTime& at,
                        const TestReading& reading)
{
    const QDate d = at.date();
    const QTime t = at.time();
    QString line;
    line.reserve(96);
    line += fullName.leftJustified(kNameWidth, u' ');
    line += QStringLiteral(", ");
    line += employeeID.leftJustified(kIdWidth, u' ');
    line += QStringLiteral(", ");
    line += twoDigits(d.month()) + u'-' + twoDigits(d.day()) + u'-' + QString::number(d.year()).rightJustified(4, u'0');
    line += QStringLiteral(", ");
    line += twoDigits(t.hour()) + u':' + twoDigits(t.minute()) + u':' + twoDigits(t.second());
    line += QStringLiteral(", ");
    if (reading.ReadingError != 0) {
        line += QStringLiteral("ComFail,  *,  *,  *,  *,  *,  *");
        return line;
    }
    line += reading.WristVerdict + QStringLiteral(", ") + reading.LeftVerdict + QStringLiteral(", ") +
            reading.RightVerdict + QStringLiteral(", ");
    const bool wristDash = reading.WristVerdict == QLatin1String("W- ") && reading.WristReading > kNotUsedDashAbove;
    const bool leftDash = reading.LeftVerdict == QLatin1String("L- ") && reading.LeftReading > kNotUsedDashAbove;
    const bool rightDash = reading.RightVerdict == QLatin1String("R- ") && reading.RightReading > kNotUsedDashAbove;
    line += (wristDash ? QStringLiteral("-") : FormatReading(reading.WristReading)) + QStringLiteral(", ");
    line += (leftDash ? QStringLiteral("-") : FormatReading(reading.LeftReading)) + QStringLiteral(", ");
    line += rightDash ? QStringLiteral("- ") : FormatReading(reading.RightReading);
    return line;
}

QString logSpoolPath()
{
    const QString dir = program().settings.ProgramDir;
    return QDir(dir.isEmpty() ? QDir::currentPath() : dir).filePath(QLatin1String(kLogSpoolFileName));
}

bool WriteLogRecord(const EmployeeRecord& person)
{
    // Stamped once, before the first attempt: the line is written as built however long the log is busy.
    const QString line = formatLogRecord(person.FullName, person.EmployeeID, Clock::now(), program().reading);

    if (LogAppendHold::active()) {
        if (!appendTextLine(spoolPath(), line))
            messages().warningBox(logOpenErrorText());
        return false;
    }

    QStringList pending;
    const Spool spool = readSpool(pending);
    bool appended = false;
    if (spool == Spool::Empty)
        appended = appendToLog(line);
    else if (spool == Spool::Waiting)
        appended = appendWithSpool(pending, line); // waiting lines first, so the log stays in time order
    if (!appended) {
        // Behind whatever already waits, so the order is kept when the spool is next appended.
        appendTextLine(spoolPath(), line);
        messages().warningBox(logOpenErrorText());
    }
    return appended;
}

bool appendLogSpool()
{
    QStringList pending;
    const Spool spool = readSpool(pending);
    if (spool != Spool::Waiting)
        return spool == Spool::Empty;
    return appendWithSpool(pending, QString());
}

LogAppendHold::LogAppendHold()
{
    ++g_holdDepth;
}

LogAppendHold::~LogAppendHold()
{
    if (--g_holdDepth == 0)
        appendLogSpool();
}

bool LogAppendHold::active()
{
    return g_holdDepth > 0;
}
