// The exceptions report and the not-tested-twice exceptions report: one report day's letters per strap, and for
// the second report the first and last test of the last 12 hours.
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const QString kTextError = QStringLiteral(" Error opening exception report file to write");
const QString kCsvError = QStringLiteral(" Error opening exception report .CSV file to write");

constexpr qint64 kSecondsPerDay = 24 * 3600;
constexpr qint64 kLookBack = 12 * 3600;
constexpr qint64 kTwiceApart = 181 * 60;                 // more than 3 hours, in whole minutes
constexpr qint64 kLastMinuteOfDay = 23 * 3600 + 59 * 60; // the latest time minuteOfDay gives
constexpr qint64 kNoTest = std::numeric_limits<qint64>::max();
constexpr qint64 kNoLastTest = std::numeric_limits<qint64>::min();

struct Letters {
    char wrist, left, right;
};

/**
 * What one run works out per employee of the table, with what it needs of the employee's record: the rows are
 * decided without a second visit to the large records.
 */
struct EmployeeDay {
    Letters letters;
    qint64 firstTest = kNoTest; // seconds since the epoch of the day numbers, whole minutes
    qint64 lastTest = kNoLastTest;
    bool twice = false;
    bool listed = false; // passes the report's selection and work-group rules
    char leave = 0;      // the attendance letter of the report day
    qint16 wristEnable = 0;
    qint16 footEnable = 0;
};

/** The leading whole number of a text (blanks skipped, optional sign); 0 when it has none. */
int leadingInt(QByteArrayView text)
{
    qsizetype k = 0;
    while (k < text.size() && text[k] == ' ')
        ++k;
    bool negative = false;
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        negative = text[k++] == '-';
    int value = 0;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9' && value < 100000; ++k)
        value = value * 10 + (text[k] - '0');
    return negative ? -value : value;
}

/**
 * The time of day of a time text in seconds, whole minutes: the hour before its first ":" (which stands at
 * the second character or later), the minute in the two characters after it; hours outside 0 to 23 and
 * minutes outside 0 to 59 become 0. -1 when the text has no such ":".
 */
qint64 minuteOfDay(QByteArrayView time)
{
    const qsizetype colon = time.indexOf(':');
    if (colon < 1)
        return -1;
    int hour = leadingInt(time.first(colon));
    int minute = leadingInt(time.sliced(colon + 1).first(std::min<qsizetype>(2, time.size() - colon - 1)));
    if (hour < 0 || hour > 23)
        hour = 0;
    if (minute < 0 || minute > 59)
        minute = 0;
    return hour * 3600 + minute * 60;
}

qint64 secondsOf(const QDate& date)
{
    return date.toJulianDay() * kSecondsPerDay;
}

/** The test of steps 8 of the exceptions report: a required strap without a good result, or two bad straps. */
bool hasFault(const EmployeeDay& e)
{
    const Letters& l = e.letters;
    return (l.wrist != 'g' && e.wristEnable != 0) || (l.left != 'g' && e.footEnable != 0) ||
           (l.right != 'g' && e.footEnable != 0) || (l.wrist != 'g' && l.left != 'g') ||
           (l.wrist != 'g' && l.right != 'g');
}

bool noResult(const Letters& l)
{
    const auto none = [](char c) { return c == 'x' || c == '-'; };
    return none(l.wrist) && none(l.left) && none(l.right);
}

bool lowOrHigh(const Letters& l)
{
    const auto bad = [](char c) { return c == 'L' || c == 'H'; };
    return bad(l.wrist) || bad(l.left) || bad(l.right);
}

QString hourMinute(const QTime& t)
{
    return QString::number(t.hour()) + u':' + QString::number(t.minute());
}

/** The three letters as the file's bytes; a letter above ASCII is encoded as the character of its Latin-1 code. */
void appendLetters(QByteArray& row, const Letters& l)
{
    for (const char c : {l.wrist, l.left, l.right}) {
        if (static_cast<unsigned char>(c) < 0x80)
            row += c;
        else
            appendCp1252(row, QString(QLatin1Char(c)));
    }
}

constexpr qint64 kNoClock = kNoTest; // no time to show: seven blanks in its place

/** `before` and the clock of `seconds`, or seven blanks for kNoClock. */
void appendClock(QByteArray& row, const char* before, qint64 seconds)
{
    if (seconds == kNoClock) {
        row.append(7, ' ');
        return;
    }
    // hh:mm of the moment's day, each with its leading zero.
    const qint64 inDay = ((seconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    const int hour = int(inDay / 3600);
    const int minute = int(inDay / 60 % 60);
    const char clock[] = {char('0' + hour / 10), char('0' + hour % 10), ':', char('0' + minute / 10),
                          char('0' + minute % 10)};
    row += before;
    row.append(clock, sizeof clock);
}

/** A test of the log: whose it is by name, and what it does to that employee's day. */
struct Test {
    QByteArrayView lastName, firstName, employeeID;
    qint64 moment = 0;
    bool comFail = false;
    Letters letters{}; // 0 for a code that leaves its strap's letter as it was
};

/** Which lines of the log count for a run, and where its reading stops. */
struct DayRules {
    QDate reportDate;
    bool twiceTested = false;
    qint64 windowStart = 0;
    qint64 windowEnd = 0;
};

enum class LineTest { PassedOver, Counts, Later };

/** Reads one log line: a test that counts for the run (into `t`), one passed over, or a later one that ends it. */
LineTest readTest(QByteArrayView line, const DayRules& rules, LogDateCache& dates, Test& t)
{
    const char* commas[4];
    if (!findFourCommas(line, commas))
        return LineTest::PassedOver;
    const QDate date = dates.dateOf(trimBlankBytes(QByteArrayView(commas[2] + 1, commas[3] - commas[2] - 1)));
    if (!date.isValid())
        return LineTest::PassedOver;
    const QDate& reportDate = rules.reportDate;
    // Most lines lie before the report day, or before the look-back window even at their day's last minute: their
    // date field passes them over before they are split.
    if (date <= reportDate &&
        (rules.twiceTested ? secondsOf(date) + kLastMinuteOfDay <= rules.windowStart : date != reportDate))
        return LineTest::PassedOver;
    LogFieldBytes r;
    if (!splitLogFieldHead(line, r) || !splitLogFieldTail(r))
        return LineTest::PassedOver;
    // The log is in time order: the first later record ends the reading (a line cut short is no record).
    if (date > reportDate)
        return LineTest::Later;
    if (rules.twiceTested) {
        const qint64 time = minuteOfDay(r.TimeText);
        if (time < 0)
            return LineTest::PassedOver;
        t.moment = secondsOf(date) + time;
        if (t.moment <= rules.windowStart || t.moment >= rules.windowEnd)
            return LineTest::PassedOver;
    } else if (date != reportDate) {
        return LineTest::PassedOver;
    }
    t.lastName = r.LastName;
    t.firstName = r.FirstName;
    t.employeeID = r.EmployeeID;
    t.comFail = r.ComFail;
    t.letters = {strapLetter(r.WristCode, 'W'), strapLetter(r.LeftCode, 'L'), strapLetter(r.RightCode, 'R')};
    return LineTest::Counts;
}

/** What one test does to its employee's day, taken in the log's order. */
void countTest(const Test& t, EmployeeDay& e, bool twiceTested)
{
    if (twiceTested) {
        if (t.moment < e.firstTest)
            e.firstTest = t.moment;
        if (t.moment > e.lastTest)
            e.lastTest = t.moment;
        if (e.lastTest - e.firstTest >= kTwiceApart)
            e.twice = true;
    }
    if (t.comFail) {
        e.letters = {'*', '*', '*'};
        return;
    }
    if (t.letters.wrist)
        e.letters.wrist = t.letters.wrist;
    if (t.letters.left)
        e.letters.left = t.letters.left;
    if (t.letters.right)
        e.letters.right = t.letters.right;
}

ReportOutcome writeExceptions(const ReportRequest& request, bool twiceTested)
{
    const Settings& settings = request.settings;
    const ReportParameters& report = request.report;
    // The look-back window ends at the moment of the run.
    const QDateTime& now = request.now;
    const qint64 windowEnd = secondsOf(now.date()) + now.time().msecsSinceStartOfDay() / 1000;
    const qint64 windowStart = windowEnd - kLookBack;
    const EmployeeTable& table = *request.table;
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));
    std::vector<EmployeeDay> days(static_cast<size_t>(count));
    const QDate reportDate = report.ReportDate;
    const int dayNumber = reportDate.isValid() ? reportDate.dayOfYear() : 0;
    for (qint32 i = 0; i < count; ++i) {
        const EmployeeRecord& r = table[i];
        EmployeeDay& e = days[size_t(i)];
        const char heel = r.FootEnable != 0 ? 'x' : '-';
        e.letters = {r.WristEnable != 0 ? 'x' : '-', heel, heel};
        e.wristEnable = r.WristEnable;
        e.footEnable = r.FootEnable;
        e.leave = r.attendanceOn(dayNumber);
        e.listed = isListedEntry(i, table, report, settings);
    }
    {
        const EmployeeNameIndex index(table);
        const DayRules rules{reportDate, twiceTested, windowStart, windowEnd};
        // The tests count in the log's order, so that a later test overwrites an earlier one.
        LogDateCache dates;
        const LogPass read = readLog(settings.LogPath, LineEnds::LfOnly, [&](QByteArrayView line) {
            Test t;
            const LineTest found = readTest(line, rules, dates, t);
            if (found == LineTest::Later)
                return false;
            if (found == LineTest::Counts) {
                const qint32 i = index.find(t.lastName, t.firstName, t.employeeID);
                if (i >= 0)
                    countTest(t, days[size_t(i)], twiceTested);
            }
            return true;
        });
        if (read == LogPass::Failed)
            return {{}, QStringLiteral(" Error opening ") + settings.LogPath + QStringLiteral(" to read")};
    }

    // High results on straps the employee need not use do not count against the employee.
    const auto finish = [&](qint32 i) {
        EmployeeDay& e = days[size_t(i)];
        Letters& l = e.letters;
        if (e.footEnable == -1 && e.wristEnable == 0 && l.wrist == 'H')
            l.wrist = '-';
        if (e.wristEnable == -1 && e.footEnable == 0) {
            if (l.left == 'H')
                l.left = '-';
            if (l.right == 'H')
                l.right = '-';
        }
    };
    const bool showFailedOnly = settings.showFailedExceptions();
    const auto listedInText = [&](qint32 i) {
        const EmployeeDay& e = days[size_t(i)];
        const bool listed = hasFault(e) || (twiceTested && !e.twice);
        return listed && !(showFailedOnly && noResult(e.letters));
    };
    const auto listedInCsv = [&](qint32 i) {
        if (listedInText(i))
            return true;
        return !twiceTested && lowOrHigh(days[size_t(i)].letters);
    };
    const auto shown = [&](qint32 i) {
        const EmployeeDay& e = days[size_t(i)];
        if (e.leave != 'A' && e.leave != 0)
            return Letters{e.leave, e.leave, e.leave};
        return e.letters;
    };
    const auto inWindow = [&](qint64 moment) { return moment > windowStart && moment < windowEnd; };

    const auto csvListed = [&](qint32 i) { return days[size_t(i)].listed && listedInCsv(i); };
    const auto csvRow = [&](qint32 i, qint64 number, QByteArray& row) {
        appendCsvRowStart(row, number, table[i]);
        appendLetters(row, shown(i));
        if (twiceTested) {
            const EmployeeDay& e = days[size_t(i)];
            if (inWindow(e.firstTest)) {
                appendClock(row, ",  ", e.firstTest);
                if (e.lastTest > e.firstTest && inWindow(e.lastTest))
                    appendClock(row, ",  ", e.lastTest);
            }
        }
    };
    const auto textListed = [&](qint32 i) { return days[size_t(i)].listed && listedInText(i); };
    const auto textRow = [&](qint32 i, qint64 number, QByteArray& row) {
        const EmployeeRecord& r = table[i];
        appendCount(row, number, 5);
        appendNameCell(row, r.LastName, r.FirstName, r.EmployeeID);
        appendLetters(row, shown(i));
        if (twiceTested) {
            const EmployeeDay& e = days[size_t(i)];
            appendClock(row, "  ", inWindow(e.firstTest) ? e.firstTest : kNoClock);
            appendClock(row, "  ", e.lastTest > e.firstTest && inWindow(e.lastTest) ? e.lastTest : kNoClock);
        }
    };
    for (qint32 i = 0; i < count; ++i)
        finish(i);
    const auto writeRows = [&](ReportFile& file, const auto& listed, const auto& format) {
        qint64 number = 0;
        for (qint32 i = 0; i < count; ++i) {
            if (listed(i)) {
                format(i, ++number, file.bytes());
                file.endLine();
            }
        }
    };
    const QString stamp = reportStamp(now);
    ReportFile text(settings.ExceptTxtPath);
    if (!text.open())
        return {{}, kTextError};
    text.line(u' ' + settings.CompanyName +
              (twiceTested ? QStringLiteral(" ESD Protection Twice Tested Exception Report for ")
                           : QStringLiteral(" ESD Protection Test Exception Report for ")) +
              formatLongDate(reportDate) + QStringLiteral("    as of ") + stamp);
    QString heading = QStringLiteral("    For Wrist strap, Left Heel, and Right Heel");
    if (report.ExceptStartTime > QTime(0, 0, 0) || report.ExceptStopTime < QTime(23, 59, 59))
        heading += QStringLiteral("  from ") + hourMinute(report.ExceptStartTime) + QStringLiteral(" - ") +
                   hourMinute(report.ExceptStopTime);
    text.line(heading);
    text.line(u" g=good, H=high, L=Low, x=not measured today, -=not assigned, *=comfail");
    if (!showFailedOnly) {
        text.line(u" S=Sick, T=Training, V=Vacation, D=Disabled, h= Holiday, M=MiscAbs");
        text.line(u" N=NoReport, n= notTested, P=Personal, U=Unplanned, X=eXpired, 4=4hours");
    }
    text.line(u"");
    text.line(u"  #         USER             ID#           WLR");
    writeRows(text, textListed, textRow);
    if (!text.commit())
        return {{}, kTextError};

    ReportFile csv(settings.ExceptCsvPath);
    if (!csv.open())
        return {{}, kCsvError};
    csv.line(FormatShortDate(reportDate) + QStringLiteral(" ,   as of ") + stamp);
    writeRows(csv, csvListed, csvRow);
    if (!csv.commit())
        return {{}, kCsvError};
    return {{text.path(), csv.path()}, {}};
}

bool runExceptionReport(bool twiceTested)
{
    // The look-back window ends at the moment of the run, fixed before anything else.
    const QDateTime now = Clock::now();
    BusyPointer busy;
    ReloadNamesFileIfChanged();
    const RecordsBusy busyRecords;
    if (!findSelectedEmployeeAgain(program().report)) {
        busy.restore();
        return false;
    }
    return finishReport(busy, writeExceptions(currentReportRequest(now), twiceTested));
}

} // namespace

ReportOutcome writeExceptionReport(const ReportRequest& request)
{
    return writeExceptions(request, false);
}

ReportOutcome writeTwiceTestedExceptionReport(const ReportRequest& request)
{
    return writeExceptions(request, true);
}

bool MakeExceptionReport()
{
    return runExceptionReport(false);
}

bool MakeTwiceTestedExceptionReport()
{
    return runExceptionReport(true);
}
