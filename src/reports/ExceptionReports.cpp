// The exceptions report and the not-tested-twice exceptions report: one report day's letters per strap, and for
// the second report the first and last test of the last 12 hours.
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

#include <algorithm>
#include <array>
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

/** The wrist, left heel and right heel letters. */
using Letters = std::array<char, 3>;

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
    const auto [wrist, left, right] = e.letters;
    return (wrist != 'g' && e.wristEnable != 0) || (left != 'g' && e.footEnable != 0) ||
           (right != 'g' && e.footEnable != 0) || (wrist != 'g' && left != 'g') || (wrist != 'g' && right != 'g');
}

bool noResult(const Letters& l)
{
    return std::all_of(l.begin(), l.end(), [](char c) { return c == 'x' || c == '-'; });
}

bool lowOrHigh(const Letters& l)
{
    return std::any_of(l.begin(), l.end(), [](char c) { return c == 'L' || c == 'H'; });
}

QString hourMinute(const QTime& t)
{
    return QString::number(t.hour()) + u':' + QString::number(t.minute());
}

/** The three letters as the file's bytes; a letter above ASCII is encoded as the character of its Latin-1 code. */
void appendLetters(QByteArray& row, const Letters& l)
{
    for (const char c : l) {
        if (static_cast<unsigned char>(c) < 0x80)
            row += c;
        else
            cp1252::encodeAppend(QString(QLatin1Char(c)), row);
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
    LogFieldBytes r;
    if (!splitLogFieldHead(line, r))
        return LineTest::PassedOver;
    const QDate date = dates.dateOf(r.DateText);
    if (!date.isValid())
        return LineTest::PassedOver;
    const QDate& reportDate = rules.reportDate;
    // Most lines lie before the report day, or before the look-back window even at their day's last minute: their
    // date passes them over before the rest is split.
    if (date <= reportDate &&
        (rules.twiceTested ? secondsOf(date) + kLastMinuteOfDay <= rules.windowStart : date != reportDate))
        return LineTest::PassedOver;
    if (!splitLogFieldTail(r))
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
    t.letters = {ResultCode(r.WristCode, 'W'), ResultCode(r.LeftCode, 'L'), ResultCode(r.RightCode, 'R')};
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
    for (size_t k = 0; k < e.letters.size(); ++k)
        if (t.letters[k])
            e.letters[k] = t.letters[k];
}

/** One run of either exceptions report: its request, its window and what it works out per employee. */
struct ExceptionRun {
    const ReportRequest& request;
    bool twiceTested;
    qint64 windowStart = 0;
    qint64 windowEnd = 0;
    std::vector<EmployeeDay> days;

    ExceptionRun(const ReportRequest& r, bool twice) : request(r), twiceTested(twice)
    {
        // The look-back window ends at the moment of the run.
        const QDateTime& now = r.now;
        windowEnd = secondsOf(now.date()) + now.time().msecsSinceStartOfDay() / 1000;
        windowStart = windowEnd - kLookBack;
    }
    bool inWindow(qint64 moment) const { return moment > windowStart && moment < windowEnd; }
};

/** The initial letters of every employee, then the report day's tests of the log; false when it cannot be read. */
bool countTests(ExceptionRun& run)
{
    const ReportRequest& request = run.request;
    const EmployeeTable& table = *request.table;
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));
    run.days.assign(static_cast<size_t>(count), EmployeeDay{});
    const QDate reportDate = request.report.ReportDate;
    const int dayNumber = reportDate.isValid() ? reportDate.dayOfYear() : 0;
    for (qint32 i = 0; i < count; ++i) {
        const EmployeeRecord& r = table[i];
        EmployeeDay& e = run.days[size_t(i)];
        const char heel = r.FootEnable != 0 ? 'x' : '-';
        e.letters = {r.WristEnable != 0 ? 'x' : '-', heel, heel};
        e.wristEnable = r.WristEnable;
        e.footEnable = r.FootEnable;
        e.leave = r.attendanceOn(dayNumber);
        e.listed = isListedEntry(i, table, request.report, request.settings);
    }
    const EmployeeNameIndex index(table);
    const DayRules rules{reportDate, run.twiceTested, run.windowStart, run.windowEnd};
    // The tests count in the log's order, so that a later test overwrites an earlier one.
    LogDateCache dates;
    const bool read = readLog(request.settings.LogPath, LineEnds::LfOnly, [&](QByteArrayView line) {
        Test t;
        const LineTest found = readTest(line, rules, dates, t);
        if (found == LineTest::Later)
            return false;
        if (found == LineTest::Counts) {
            const qint32 i = index.find(t.lastName, t.firstName, t.employeeID);
            if (i >= 0)
                countTest(t, run.days[size_t(i)], run.twiceTested);
        }
        return true;
    });
    if (!read)
        return false;
    for (EmployeeDay& e : run.days)
        dropUnneededHighs(e.letters.data(), e.wristEnable, e.footEnable);
    return true;
}

/** Who each file lists: a fault, or for the second report no second test; the CSV file adds low and high results. */
bool listedInText(const ExceptionRun& run, const EmployeeDay& e)
{
    if (!e.listed || !(hasFault(e) || (run.twiceTested && !e.twice)))
        return false;
    return !(run.request.settings.showFailedExceptions() && noResult(e.letters));
}

bool listedInCsv(const ExceptionRun& run, const EmployeeDay& e)
{
    return listedInText(run, e) || (e.listed && !run.twiceTested && lowOrHigh(e.letters));
}

/** The letters a row shows: the leave letter of the day in place of the three, else the straps' letters. */
Letters shownLetters(const EmployeeDay& e)
{
    Letters l = e.letters;
    overlayLeaveLetter(l.data(), e.leave);
    return l;
}

void writeExceptionText(const ExceptionRun& run, const QString& stamp, ReportFile& text)
{
    const Settings& settings = run.request.settings;
    const ReportParameters& report = run.request.report;
    text.line(u' ' + settings.CompanyName +
              (run.twiceTested ? QStringLiteral(" ESD Protection Twice Tested Exception Report for ")
                               : QStringLiteral(" ESD Protection Test Exception Report for ")) +
              formatLongDate(report.ReportDate) + QStringLiteral("    as of ") + stamp);
    QString heading = QStringLiteral("    For Wrist strap, Left Heel, and Right Heel");
    if (report.ExceptStartTime > QTime(0, 0, 0) || report.ExceptStopTime < QTime(23, 59, 59))
        heading += QStringLiteral("  from ") + hourMinute(report.ExceptStartTime) + QStringLiteral(" - ") +
                   hourMinute(report.ExceptStopTime);
    text.line(heading);
    text.line(u" g=good, H=high, L=Low, x=not measured today, -=not assigned, *=comfail");
    if (!settings.showFailedExceptions()) {
        text.line(u" S=Sick, T=Training, V=Vacation, D=Disabled, h= Holiday, M=MiscAbs");
        text.line(u" N=NoReport, n= notTested, P=Personal, U=Unplanned, X=eXpired, 4=4hours");
    }
    text.line(u"");
    text.line(u"  #         USER             ID#           WLR");
    const auto listed = [&run](qint32 i) { return listedInText(run, run.days[size_t(i)]); };
    writeRows(text, qint32(run.days.size()), listed, [&](qint32 i, qint64 number, QByteArray& row) {
        const EmployeeDay& e = run.days[size_t(i)];
        appendCount(row, number, 5);
        FormatEmployeeNameCell(row, *run.request.table, i);
        appendLetters(row, shownLetters(e));
        if (run.twiceTested) {
            appendClock(row, "  ", run.inWindow(e.firstTest) ? e.firstTest : kNoClock);
            appendClock(row, "  ", e.lastTest > e.firstTest && run.inWindow(e.lastTest) ? e.lastTest : kNoClock);
        }
    });
}

void writeExceptionCsv(const ExceptionRun& run, const QString& stamp, ReportFile& csv)
{
    csv.line(FormatShortDate(run.request.report.ReportDate) + QStringLiteral(" ,   as of ") + stamp);
    const auto listed = [&run](qint32 i) { return listedInCsv(run, run.days[size_t(i)]); };
    writeRows(csv, qint32(run.days.size()), listed, [&](qint32 i, qint64 number, QByteArray& row) {
        const EmployeeDay& e = run.days[size_t(i)];
        appendCsvRowStart(row, number, (*run.request.table)[i]);
        appendLetters(row, shownLetters(e));
        if (run.twiceTested && run.inWindow(e.firstTest)) {
            appendClock(row, ",  ", e.firstTest);
            if (e.lastTest > e.firstTest && run.inWindow(e.lastTest))
                appendClock(row, ",  ", e.lastTest);
        }
    });
}

ReportOutcome runExceptionReport(bool twiceTested)
{
    ReportRun run;
    // The look-back window ends at the moment of the run, fixed before anything else.
    run.now = Clock::now();
    return runReport(
        [twiceTested](const ReportRequest& request) { return writeExceptionReports(request, twiceTested); }, run);
}

} // namespace

ReportOutcome writeExceptionReports(const ReportRequest& request, bool twiceTested)
{
    const Settings& settings = request.settings;
    ExceptionRun run(request, twiceTested);
    if (!countTests(run))
        return {{}, QStringLiteral(" Error opening ") + settings.LogPath + QStringLiteral(" to read")};
    const QString stamp = reportStamp(request.now);
    ReportFile text(settings.ExceptTxtPath);
    if (!writeReportFile(text, [&](ReportFile& file) { writeExceptionText(run, stamp, file); }))
        return {{}, kTextError};
    ReportFile csv(settings.ExceptCsvPath);
    if (!writeReportFile(csv, [&](ReportFile& file) { writeExceptionCsv(run, stamp, file); }))
        return {{}, kCsvError};
    return {{text.path(), csv.path()}, {}};
}

ReportOutcome MakeExceptionReport()
{
    return runExceptionReport(false);
}

ReportOutcome MakeTwiceTestedExceptionReport()
{
    return runExceptionReport(true);
}
