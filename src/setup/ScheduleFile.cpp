/*
 * Reads schedule text into ScheduleEntry records and writes them back as fixed-column lines.
 * parseSchedule drops trailing empty or ";" lines and sorts each remaining line into a comment,
 * text kept as written, or an entry that parseEntryLine fills field by field. From the first
 * failing line on, every line is held unchanged, so saving it rewrites it as it was.
 * writtenScheduleLine reverses the parse: kept text and comments come back as stored, and entries
 * are rebuilt in columns. kReports serves both directions, mapping prefix to code when reading and
 * code to name when writing.
 */
#include "setup/ScheduleFile.h"

#include "platform/Blanks.h"
#include "platform/TextFile.h"
#include "records/DateText.h"
#include "records/NumberText.h"

#include <array>
#include <cmath>

namespace {

// A report kind: `prefix` is matched against the start of the lowercased field, `code` is stored
// in the entry, and `name`, padded to 12 characters, is what gets written.
struct ReportKind {
    const char* prefix;
    int code;
    const char* name;
};
// Matched in this order by how the field begins.
constexpr std::array<ReportKind, 14> kReports = {{
    {"ex", 1, "Exception   "},
    {"ce", 2, "Certificate "},
    {"da", 3, "DailyLog    "},
    {"mo", 4, "Monthly     "},
    {"va", 5, "Vacation    "},
    {"lo", 6, "LogSort     "},
    {"ge", 7, "GetNames    "},
    {"se", 8, "SendNames   "},
    {"m1", 9, "M1Task      "},
    {"m2", 10, "M2Task      "},
    {"m3", 11, "M3Task      "},
    {"m4", 12, "M4Task      "},
    {"m5", 13, "M5Task      "},
    {"2e", 18, "2Exception  "},
}};

// Index i is bit i of DayMask in both tables. Words are found anywhere in the lowercased field, so
// "MoWeFr" sets bits 0, 2 and 4, and writing gives back "MoWeFr".
constexpr std::array<const char*, 9> kDayWords = {"mo", "tu", "we", "th", "fr", "sa", "su", "fi", "la"};
constexpr std::array<const char*, 9> kDayLetters = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su", "Fi", "La"};

/** Splits off the text up to the first blank; `rest` gets what follows, trimmed. False when there is no blank. */
bool splitField(QStringView text, QStringView& field, QStringView& rest)
{
    // With no blank, the whole text becomes the field, which callers such as the report lookup
    // still use.
    const qsizetype blank = text.indexOf(u' ');
    if (blank < 0) {
        field = text;
        rest = {};
        return false;
    }
    field = text.left(blank);
    rest = trimBlanks(text.mid(blank + 1));
    return true;
}

QString lineNumberText(int lineNumber)
{
    return u' ' + QString::number(lineNumber);
}

// Only widens: text already at or past `width` is returned as it is.
QString padTo(QString text, qsizetype width)
{
    if (text.size() < width)
        text += QString(width - text.size(), u' ');
    return text;
}

QString clockText(int hours, int minutes)
{
    // Goes through total minutes, so an overflowing minute count carries into the hours: 1 h 75
    // min gives 135 minutes and "02:15".
    const int total = hours * 60 + minutes;
    return QStringLiteral("%1:%2").arg(total / 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
}

/** The last-run time as hours and minutes when it reads as such, else the text as held. */
QString lastRunClock(const QString& text)
{
    const QStringView t = trimBlanks(text);
    const qsizetype colon = t.indexOf(u':');
    // No colon, or a colon in front, is not a clock.
    if (colon < 1)
        return t.toString();
    bool hoursFound = false, minutesFound = false;
    const double hours = numtext::leadingNumber(t.left(colon), &hoursFound);
    const double minutes = numtext::leadingNumber(t.mid(colon + 1), &minutesFound);
    // Each part must lie in 0..99, and clockText then carries minutes into hours: "10:90" is
    // written as "11:30".
    if (!hoursFound || !minutesFound || hours < 0 || minutes < 0 || hours > 99 || minutes > 99)
        return t.toString();
    return clockText(int(hours), int(minutes));
}

enum class LineOutcome { Ok, Error, FileError };

LineOutcome parseEntryLine(const QString& raw, QStringView line, ScheduleEntry& entry, int lineNumber,
                           const QString& path, QString& error)
{
    QStringView days, rest;
    if (!splitField(line, days, rest)) {
        // Nothing after the first field: the line runs nothing and is written back as it was.
        entry.KeptText = raw;
        return LineOutcome::Ok;
    }
    const QString lowerDays = days.toString().toLower();
    for (size_t i = 0; i < kDayWords.size(); ++i) {
        if (lowerDays.contains(QLatin1String(kDayWords[i])))
            entry.DayMask |= quint16(1u << i);
    }
    if (entry.DayMask == 0) {
        error = QStringLiteral("Did not find a legitimate day in line ") + lineNumberText(lineNumber);
        return LineOutcome::Error;
    }
    QStringView time;
    if (!splitField(rest, time, rest)) {
        // Days and time without a report: only the days are taken, so the entry has no action.
        entry.KeptText = raw;
        return LineOutcome::Ok;
    }
    const qsizetype colon = time.indexOf(u':');
    if (colon < 1) {
        error = QStringLiteral("Did not find a time in line ") + lineNumberText(lineNumber);
        return LineOutcome::Error;
    }
    // Hours and minutes fold into one number, for example "14:05" gives 1405. The negated range
    // test below also rejects NaN.
    const double value = numtext::roundHalfEven(numtext::leadingNumber(time.left(colon)) * 100.0 +
                                                numtext::leadingNumber(time.mid(colon + 1)));
    if (!(value >= 0 && value <= 2359)) {
        error = QStringLiteral("Did not find a legitimate time in line ") + lineNumberText(lineNumber);
        return LineOutcome::Error;
    }
    entry.ScheduleTime = qint16(value);

    QStringView report;
    // The report is the next field, or all that remains when no blank follows it.
    splitField(rest, report, rest);
    const QString lowerReport = report.toString().toLower();
    for (const ReportKind& kind : kReports) {
        if (lowerReport.startsWith(QLatin1String(kind.prefix))) {
            entry.ReportCode = qint16(kind.code);
            break;
        }
    }
    // Report codes start at 1, so 0 means no prefix matched.
    if (entry.ReportCode == 0) {
        error = QStringLiteral("Did not find a report type in line ") + lineNumberText(lineNumber);
        return LineOutcome::Error;
    }

    QStringView group, email;
    // The group is taken only when more text follows it. The e-mail is the next field, and the
    // last-run date and time are read only when a blank follows the date.
    if (splitField(rest, group, rest)) {
        entry.WorkGroup = group.toString();
        splitField(rest, email, rest);
        entry.EmailAddress = email.toString();
        QStringView date, runTime;
        if (splitField(rest, date, runTime)) {
            entry.LastRunDate = parseLocaleDate(date);
            // An unreadable date ends the parse as a file error, which, unlike Error, does not set
            // stopsScheduler.
            if (!entry.LastRunDate.isValid()) {
                error = QStringLiteral(" Error opening to read the file ") + path;
                return LineOutcome::FileError;
            }
            entry.LastRunTime = runTime.toString();
        }
    }
    if (entry.WorkGroup.isEmpty())
        entry.WorkGroup = QStringLiteral("ALL");
    if (entry.EmailAddress.isEmpty())
        entry.EmailAddress = QStringLiteral("no ");
    return LineOutcome::Ok;
}

// Builds the entry for a line that is not parsed: a blank line becomes the comment ";", any other
// line is kept as written.
ScheduleEntry keptLine(const QString& raw)
{
    ScheduleEntry entry;
    if (trimBlanks(raw).isEmpty())
        entry.CommentText = QStringLiteral(";");
    else
        entry.KeptText = raw;
    return entry;
}

} // namespace

ScheduleRead parseSchedule(const QStringList& input, const QString& path)
{
    ScheduleRead read;
    QStringList lines = input;
    const auto isEmptyComment = [](const QString& raw) {
        const QStringView t = trimBlanks(raw);
        return t.isEmpty() || t == u";";
    };
    // Trailing empty comments are dropped, but at least two lines are always left.
    while (lines.size() > 2 && isEmptyComment(lines.last()))
        lines.removeLast();

    qsizetype i = 0;
    for (; i < lines.size(); ++i) {
        // The capacity check runs before line i is read, so no more than kScheduleCapacity lines
        // are parsed; the loop below keeps the rest.
        if (i == kScheduleCapacity) {
            read.error = QStringLiteral(" Error opening to read the file ") + path;
            break;
        }
        const QString& raw = lines[i];
        const QStringView line = trimBlanks(raw);
        ScheduleEntry entry;
        if (line.isEmpty()) {
            entry.CommentText = QStringLiteral(";");
        } else if (line.startsWith(u';')) {
            entry.CommentText = line.toString();
        } else {
            const LineOutcome outcome = parseEntryLine(raw, line, entry, int(i) + 1, path, read.error);
            if (outcome != LineOutcome::Ok) {
                // stopsScheduler is true only for an Error outcome; a FileError leaves it false.
                read.stopsScheduler = outcome == LineOutcome::Error;
                break;
            }
        }
        read.entries.push_back(std::move(entry));
    }
    // Lines not read after an error are held as they were, run nothing and are saved unchanged.
    for (; i < lines.size(); ++i)
        read.entries.push_back(keptLine(lines[i]));
    return read;
}

ScheduleRead readScheduleFile(const QString& path)
{
    QStringList lines;
    // A file that cannot be read and a file with no lines both give the same error and no entries.
    if (!readTextLines(resolveFileNoCase(path), lines) || lines.isEmpty()) {
        ScheduleRead read;
        read.error = QStringLiteral(" Error opening to read the file ") + path;
        return read;
    }
    return parseSchedule(lines, path);
}

QString scheduleReportName(int code)
{
    for (const ReportKind& kind : kReports) {
        if (kind.code == code)
            return QLatin1String(kind.name);
    }
    return {};
}

QString writtenScheduleLine(const ScheduleEntry& entry)
{
    // KeptText is checked first, so a line that did not parse as an entry is written back
    // unchanged.
    if (!entry.KeptText.isEmpty())
        return entry.KeptText;
    if (entry.isComment())
        return entry.CommentText;
    QString line;
    for (size_t i = 0; i < kDayLetters.size(); ++i) {
        if (entry.DayMask & (1u << i))
            line += QLatin1String(kDayLetters[i]);
    }
    // Columns: the days padded to 15, then "HH:MM " and the 12-character report name, for example
    // "MoWe" + "07:30 " + "LogSort     " ends at 33. The group is padded to 42, and the last run
    // starts at column 56.
    line = padTo(line + u' ', 15);
    line += clockText(entry.ScheduleTime / 100, entry.ScheduleTime % 100) + u' ';
    const QString name = scheduleReportName(entry.ReportCode);
    // An unknown report code writes 12 blanks, which keeps the later columns in place.
    line += name.isEmpty() ? QString(12, u' ') : name;
    line = padTo(line + entry.WorkGroup + u' ', 42);
    line += entry.EmailAddress + u' ';
    if (entry.LastRunDate.isValid() && !entry.LastRunTime.isEmpty())
        line = padTo(line, 56) + FormatDateMDY(entry.LastRunDate) + u' ' + lastRunClock(entry.LastRunTime);
    return line;
}

QString writtenSchedule(const std::vector<ScheduleEntry>& entries)
{
    QString text;
    for (const ScheduleEntry& entry : entries)
        text += writtenScheduleLine(entry) + QStringLiteral("\r\n");
    return text;
}
