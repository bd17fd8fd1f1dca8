#include "records/LogFile.h"

#include "platform/Clock.h"
#include "platform/Retry.h"
#include "platform/TextFile.h"
#include "records/Messages.h"
#include "records/NumberText.h"
#include "records/Program.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>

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

Spool readSpool(QStringList& lines)
{
    lines.clear();
    const QString path = resolveFileNoCase(logSpoolPath());
    if (!QFileInfo::exists(path))
        return Spool::Empty;
    if (!readTextLines(path, lines))
        return Spool::Unreadable;
    lines.removeAll(QString());
    return lines.isEmpty() ? Spool::Empty : Spool::Waiting;
}

void clearSpool()
{
    const QString path = resolveFileNoCase(logSpoolPath());
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return;
    // A spool that cannot be removed is emptied, so that its lines are not appended twice.
    writeFileAtomically(path, QByteArray());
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
        if (!appendTextLine(resolveFileNoCase(logSpoolPath()), line))
            messages().warningBox(logOpenErrorText());
        return false;
    }

    QStringList pending;
    const Spool spool = readSpool(pending);
    bool appended = false;
    if (spool != Spool::Unreadable) {
        // Waiting lines go first, in one write with the new one, so the log stays in time order.
        pending.append(line);
        appended = appendToLog(pending.join(QStringLiteral("\r\n")));
        if (appended && spool == Spool::Waiting)
            clearSpool();
    }
    if (!appended) {
        // Behind whatever already waits, so the order is kept when the spool is next appended.
        appendTextLine(resolveFileNoCase(logSpoolPath()), line);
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
    if (!appendToLog(pending.join(QStringLiteral("\r\n"))))
        return false;
    clearSpool();
    return true;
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
