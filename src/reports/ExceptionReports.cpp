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
#include "reports/ReportWriters.h"

#include <future>
#include <limits>
#include <memory>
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

/** What one run works out per employee of the table. */
struct EmployeeDay {
    Letters letters;
    qint64 firstTest = kNoTest; // seconds since the epoch of the day numbers, whole minutes
    qint64 lastTest = kNoLastTest;
    bool twice = false;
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
bool hasFault(const Letters& l, const EmployeeRecord& r)
{
    return (l.wrist != 'g' && r.WristEnable != 0) || (l.left != 'g' && r.FootEnable != 0) ||
           (l.right != 'g' && r.FootEnable != 0) || (l.wrist != 'g' && l.left != 'g') ||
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

QString clockOf(qint64 seconds)
{
    const qint64 inDay = ((seconds % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    return QStringLiteral("%1:%2")
        .arg(inDay / 3600, 2, 10, QLatin1Char('0'))
        .arg((inDay / 60) % 60, 2, 10, QLatin1Char('0'));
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
    row += before;
    appendCp1252(row, clockOf(seconds));
}

using IndexBuild = std::future<std::unique_ptr<const EmployeeNameIndex>>;

/** The name index of `table`, built on another thread where one can be started, else when first asked for. */
IndexBuild startIndexBuild(const EmployeeTable& table)
{
    return std::async(std::launch::async | std::launch::deferred,
                      [&table] { return std::make_unique<const EmployeeNameIndex>(table); });
}

/**
 * The tests of the log whose names are being looked up together; each counts for its employee, in the log's
 * order, once its batch is answered. The name index is waited for only when the first batch is answered.
 */
class PendingTests {
public:
    PendingTests(IndexBuild index, std::vector<EmployeeDay>& days, bool twiceTested)
        : m_indexBuild(std::move(index)), m_days(days), m_twiceTested(twiceTested)
    {
    }
    void add(const LogFieldBytes& r, qint64 moment)
    {
        Test& t = m_tests[m_batch.size()];
        t.moment = moment;
        t.comFail = r.ComFail;
        t.letters = {strapLetter(r.WristCode, 'W'), strapLetter(r.LeftCode, 'L'), strapLetter(r.RightCode, 'R')};
        m_batch.add(r.LastName, r.FirstName, r.EmployeeID);
        if (m_batch.full())
            flush();
    }
    void flush()
    {
        const int n = m_batch.size();
        if (n == 0)
            return;
        if (!m_index)
            m_index = m_indexBuild.get();
        m_index->resolve(m_batch);
        for (int k = 0; k < n; ++k) {
            const qint32 i = m_batch.result(k);
            if (i >= 0)
                count(m_tests[k], m_days[size_t(i)]);
        }
        m_batch.clear();
    }

private:
    struct Test {
        qint64 moment = 0;
        bool comFail = false;
        Letters letters{}; // 0 for a code that leaves its strap's letter as it was
    };
    void count(const Test& t, EmployeeDay& e) const
    {
        if (m_twiceTested) {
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
    IndexBuild m_indexBuild;
    std::unique_ptr<const EmployeeNameIndex> m_index;
    std::vector<EmployeeDay>& m_days;
    const bool m_twiceTested;
    EmployeeNameIndex::Batch m_batch;
    Test m_tests[EmployeeNameIndex::Batch::kSize];
};

bool runExceptionReport(bool twiceTested)
{
    Program& p = program();
    // The look-back window ends at the moment of the run, fixed before anything else.
    const QDateTime now = Clock::now();
    const qint64 windowEnd = secondsOf(now.date()) + now.time().msecsSinceStartOfDay() / 1000;
    const qint64 windowStart = windowEnd - kLookBack;
    BusyPointer busy;
    ReloadNamesFileIfChanged();
    ReportParameters& report = p.report;
    if (!findSelectedEmployeeAgain(report)) {
        busy.restore();
        return false;
    }
    const EmployeeTable& table = p.table;
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));
    std::vector<EmployeeDay> days(static_cast<size_t>(count));
    for (qint32 i = 0; i < count; ++i) {
        const char heel = table[i].FootEnable != 0 ? 'x' : '-';
        days[size_t(i)].letters = {table[i].WristEnable != 0 ? 'x' : '-', heel, heel};
    }

    const QDate reportDate = report.ReportDate;
    {
        // The index is built while the log's earlier days are passed over: most lines need no name.
        PendingTests pending(startIndexBuild(table), days, twiceTested);
        LogScanner log(p.settings.LogPath);
        const LogOpen opened = log.open();
        if (opened == LogOpen::Failed)
            return reportFailure(busy,
                                 QStringLiteral(" Error opening ") + p.settings.LogPath + QStringLiteral(" to read"));
        QByteArrayView line;
        LogFieldBytes r;
        LogDateCache dates;
        // Most lines lie before the report day, or before the look-back window even at their day's last minute:
        // their date field, found by its commas, passes them over before they are split.
        const auto passedOver = [&](const QDate& date) {
            return twiceTested ? secondsOf(date) + kLastMinuteOfDay <= windowStart : date != reportDate;
        };
        const char* commas[4];
        LogDateLayout passed; // the last line passed over by its date
        while (opened == LogOpen::Opened && log.next(line)) {
            if (passed.sameAs(line))
                continue;
            if (!findFourCommas(line, commas))
                continue;
            const QDate date = dates.dateOf(trimBlankBytes(QByteArrayView(commas[2] + 1, commas[3] - commas[2] - 1)));
            if (!date.isValid())
                continue;
            if (date <= reportDate && passedOver(date)) {
                passed.remember(line, commas);
                continue;
            }
            if (!splitLogFieldHead(line, r))
                continue;
            // The log is in time order: the first later record ends the reading (a line cut short is no record).
            if (date > reportDate) {
                if (splitLogFieldTail(r))
                    break;
                continue;
            }
            if (!splitLogFieldTail(r))
                continue;
            qint64 moment = 0;
            if (twiceTested) {
                const qint64 time = minuteOfDay(r.TimeText);
                if (time < 0)
                    continue;
                moment = secondsOf(date) + time;
                if (moment <= windowStart || moment >= windowEnd)
                    continue;
            } else if (date != reportDate) {
                continue;
            }
            pending.add(r, moment);
        }
        pending.flush();
        const bool failed = log.failed();
        log.close();
        if (failed)
            return reportFailure(busy,
                                 QStringLiteral(" Error opening ") + p.settings.LogPath + QStringLiteral(" to read"));
    }

    // High results on straps the employee need not use do not count against the employee.
    for (qint32 i = 0; i < count; ++i) {
        const EmployeeRecord& r = table[i];
        Letters& l = days[size_t(i)].letters;
        if (r.FootEnable == -1 && r.WristEnable == 0 && l.wrist == 'H')
            l.wrist = '-';
        if (r.WristEnable == -1 && r.FootEnable == 0) {
            if (l.left == 'H')
                l.left = '-';
            if (l.right == 'H')
                l.right = '-';
        }
    }

    const bool showFailedOnly = p.settings.showFailedExceptions();
    const auto listedInText = [&](qint32 i) {
        const EmployeeDay& e = days[size_t(i)];
        const bool listed = hasFault(e.letters, table[i]) || (twiceTested && !e.twice);
        return listed && !(showFailedOnly && noResult(e.letters));
    };
    const auto listedInCsv = [&](qint32 i) {
        if (listedInText(i))
            return true;
        return !twiceTested && lowOrHigh(days[size_t(i)].letters);
    };
    const int dayNumber = reportDate.isValid() ? reportDate.dayOfYear() : 0;
    const auto shown = [&](qint32 i) {
        const char leave = table[i].attendanceOn(dayNumber);
        if (leave != 'A' && leave != 0)
            return Letters{leave, leave, leave};
        return days[size_t(i)].letters;
    };
    const auto inWindow = [&](qint64 moment) { return moment > windowStart && moment < windowEnd; };

    // The comma-separated rows are formatted on another thread while the text file's rows are formatted and
    // written; the file itself is opened only once the text file is in place.
    std::future<QByteArray> csvRows = std::async(std::launch::async | std::launch::deferred, [&] {
        QByteArray rows;
        qint64 number = 0;
        for (qint32 i = 0; i < count; ++i) {
            if (!isListedEntry(i, report, p.settings) || !listedInCsv(i))
                continue;
            const EmployeeRecord& r = table[i];
            appendCsvRowStart(rows, ++number, r);
            appendLetters(rows, shown(i));
            if (twiceTested) {
                const EmployeeDay& e = days[size_t(i)];
                if (inWindow(e.firstTest)) {
                    appendClock(rows, ",  ", e.firstTest);
                    if (e.lastTest > e.firstTest && inWindow(e.lastTest))
                        appendClock(rows, ",  ", e.lastTest);
                }
            }
            rows += "\r\n";
        }
        return rows;
    });

    const QString stamp = reportStamp(now);
    ReportFile text(p.settings.ExceptTxtPath);
    if (!text.open())
        return reportFailure(busy, kTextError);
    text.line(u' ' + p.settings.CompanyName +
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
    qint64 number = 0;
    for (qint32 i = 0; i < count; ++i) {
        if (!isListedEntry(i, report, p.settings) || !listedInText(i))
            continue;
        // Each row is encoded into the file's bytes piece by piece, as the whole row would be.
        QByteArray& row = text.bytes();
        const EmployeeRecord& r = table[i];
        appendCount(row, ++number, 5);
        appendNameCell(row, r.LastName, r.FirstName, r.EmployeeID);
        appendLetters(row, shown(i));
        if (twiceTested) {
            const EmployeeDay& e = days[size_t(i)];
            appendClock(row, "  ", inWindow(e.firstTest) ? e.firstTest : kNoClock);
            appendClock(row, "  ", e.lastTest > e.firstTest && inWindow(e.lastTest) ? e.lastTest : kNoClock);
        }
        text.endLine();
    }
    if (!text.commit())
        return reportFailure(busy, kTextError);

    ReportFile csv(p.settings.ExceptCsvPath);
    if (!csv.open())
        return reportFailure(busy, kCsvError);
    csv.line(FormatShortDate(reportDate) + QStringLiteral(" ,   as of ") + stamp);
    csv.lines(csvRows.get());
    if (!csv.commit())
        return reportFailure(busy, kCsvError);
    return true;
}

} // namespace

bool MakeExceptionReport()
{
    return runExceptionReport(false);
}

bool MakeTwiceTestedExceptionReport()
{
    return runExceptionReport(true);
}
