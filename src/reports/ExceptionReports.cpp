// The exceptions report and the not-tested-twice exceptions report: one report day's letters per strap, and for
// the second report the first and last test of the last 12 hours.
#include "reports/ExceptionReports.h"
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

#include <algorithm>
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

using IndexBuild = std::future<std::unique_ptr<const EmployeeNameIndex>>;

qint32 g_rowPiece = 0;

/**
 * The rows of the employees `listed(i)` picks, numbered 1, 2, 3 in the table's order, each formatted by
 * `formatRow(i, number, out)` without its line end. The employees before `callerEnd` are formatted by writeTo()
 * straight into the file; the rest, in pieces of `piece` employees, on their own threads from the start (each
 * numbering on from the rows before it) and written after them in order. The functions must outlive the object.
 */
template <typename Listed, typename FormatRow> class RowPieces {
public:
    RowPieces(qint32 count, qint32 callerEnd, qint32 piece, const Listed& listed, const FormatRow& formatRow)
        : m_listed(listed), m_formatRow(formatRow), m_callerEnd(std::clamp(callerEnd, 0, count))
    {
        piece = std::max(piece, 1);
        qint64 number = 0;
        for (qint32 i = 0; i < m_callerEnd; ++i)
            number += listed(i) ? 1 : 0;
        for (qint64 from = m_callerEnd; from < count; from += piece) {
            const auto to = qint32(std::min<qint64>(count, from + piece));
            const qint64 before = number;
            for (auto i = qint32(from); i < to; ++i)
                number += listed(i) ? 1 : 0;
            m_pieces.push_back(std::async(std::launch::async | std::launch::deferred,
                                          [&listed, &formatRow, from = qint32(from), to, before] {
                                              QByteArray out;
                                              out.reserve(qsizetype(to - from) * 64);
                                              qint64 n = before;
                                              for (qint32 i = from; i < to; ++i) {
                                                  if (listed(i)) {
                                                      formatRow(i, ++n, out);
                                                      out += "\r\n";
                                                  }
                                              }
                                              return out;
                                          }));
        }
    }
    void writeTo(ReportFile& file)
    {
        qint64 number = 0;
        for (qint32 i = 0; i < m_callerEnd; ++i) {
            if (m_listed(i)) {
                m_formatRow(i, ++number, file.bytes());
                file.endLine();
            }
        }
        for (std::future<QByteArray>& piece : m_pieces)
            file.lines(piece.get());
    }

private:
    const Listed& m_listed;
    const FormatRow& m_formatRow;
    const qint32 m_callerEnd;
    std::vector<std::future<QByteArray>> m_pieces;
};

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
    /** Answers the tests still pending; the employees' days are complete once it returns. */
    void finish()
    {
        flush();
        index();
    }
    void flush()
    {
        const int n = m_batch.size();
        if (n == 0)
            return;
        index().resolve(m_batch);
        for (int k = 0; k < n; ++k) {
            const qint32 i = m_batch.result(k);
            if (i >= 0)
                count(m_tests[k], m_days[size_t(i)]);
        }
        m_batch.clear();
    }

private:
    const EmployeeNameIndex& index()
    {
        if (!m_index)
            m_index = m_indexBuild.get();
        return *m_index;
    }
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
    const QDate reportDate = report.ReportDate;
    const int dayNumber = reportDate.isValid() ? reportDate.dayOfYear() : 0;
    // The employees' days and the name index are made on another thread while the log's earlier days are passed
    // over (most lines need no name); the first test to count waits for them.
    IndexBuild prepared = std::async(std::launch::async | std::launch::deferred, [&] {
        for (qint32 i = 0; i < count; ++i) {
            const EmployeeRecord& r = table[i];
            EmployeeDay& e = days[size_t(i)];
            const char heel = r.FootEnable != 0 ? 'x' : '-';
            e.letters = {r.WristEnable != 0 ? 'x' : '-', heel, heel};
            e.wristEnable = r.WristEnable;
            e.footEnable = r.FootEnable;
            e.leave = r.attendanceOn(dayNumber);
            e.listed = isListedEntry(i, report, p.settings);
        }
        return std::make_unique<const EmployeeNameIndex>(table);
    });
    {
        PendingTests pending(std::move(prepared), days, twiceTested);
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
        pending.finish();
        const bool failed = log.failed();
        log.close();
        if (failed)
            return reportFailure(busy,
                                 QStringLiteral(" Error opening ") + p.settings.LogPath + QStringLiteral(" to read"));
    }

    // High results on straps the employee need not use do not count against the employee.
    for (EmployeeDay& e : days) {
        Letters& l = e.letters;
        if (e.footEnable == -1 && e.wristEnable == 0 && l.wrist == 'H')
            l.wrist = '-';
        if (e.wristEnable == -1 && e.footEnable == 0) {
            if (l.left == 'H')
                l.left = '-';
            if (l.right == 'H')
                l.right = '-';
        }
    }

    const bool showFailedOnly = p.settings.showFailedExceptions();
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
    // The comma-separated rows are formatted on another thread, and the later half of a large table's text rows
    // on a third, while this one writes the text file; the comma-separated file is opened only once the text file
    // is in place.
    const qint32 textHalf = g_rowPiece > 0 ? g_rowPiece : count < 8192 ? count : count - count / 2;
    RowPieces textRows(count, textHalf, textHalf, textListed, textRow);
    RowPieces csvRows(count, g_rowPiece, g_rowPiece > 0 ? g_rowPiece : count, csvListed, csvRow);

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
    textRows.writeTo(text);
    if (!text.commit())
        return reportFailure(busy, kTextError);

    ReportFile csv(p.settings.ExceptCsvPath);
    if (!csv.open())
        return reportFailure(busy, kCsvError);
    csv.line(FormatShortDate(reportDate) + QStringLiteral(" ,   as of ") + stamp);
    csvRows.writeTo(csv);
    if (!csv.commit())
        return reportFailure(busy, kCsvError);
    return true;
}

} // namespace

void setExceptionRowPiece(qint32 employees)
{
    g_rowPiece = std::max<qint32>(0, employees);
}

bool MakeExceptionReport()
{
    return runExceptionReport(false);
}

bool MakeTwiceTestedExceptionReport()
{
    return runExceptionReport(true);
}
