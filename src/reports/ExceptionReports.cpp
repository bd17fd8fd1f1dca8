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
#include "reports/OrderedJobs.h"
#include "reports/ReportCommon.h"
#include "reports/ReportWriters.h"

#include <algorithm>
#include <functional>
#include <future>
#include <latch>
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

using IndexBuild = std::shared_future<std::shared_ptr<const EmployeeNameIndex>>;

qint32 g_rowPiece = 0;

/**
 * The rows of both files, each file's rows numbered 1, 2, 3 in the table's order. The table is cut in pieces;
 * a few threads first finish each piece's employees (`finish(i)`) and count the rows each file lists of it
 * (`textListed(i)`, `csvListed(i)`), then, once every piece is counted, format each piece's text rows and after
 * them each piece's comma-separated rows (`textRow(i, number, out)`, `csvRow(...)`, without the line end), each
 * piece numbering on from the pieces before it. Without threads the calling thread does each as it writes.
 */
class RowWork {
public:
    using Finish = std::function<void(qint32)>;
    using Listed = std::function<bool(qint32)>;
    using FormatRow = std::function<void(qint32, qint64, QByteArray&)>;
    RowWork(qint32 count, qint32 piece, int threads, const Finish& finish, const Listed& textListed,
            const Listed& csvListed, const FormatRow& textRow, const FormatRow& csvRow)
        : m_count(count), m_piece(std::max(piece, 1)),
          m_finish(finish), m_listed{textListed, csvListed}, m_format{textRow, csvRow},
          m_pieces(size_t((qint64(count) + m_piece - 1) / m_piece)), m_counted(std::ptrdiff_t(m_pieces.size())),
          m_jobs(3 * int(m_pieces.size()), threads, [this](int job) { run(job); })
    {
    }
    /** Ends the work: rows no longer wanted, after a failed file, are not formatted. */
    void stop() { m_jobs.stop(); }
    /** Writes the rows of the text file (0) or the comma-separated file (1), each with its line end. */
    void writeTo(int which, ReportFile& file)
    {
        const int pieces = int(m_pieces.size());
        for (int k = 0; k < pieces; ++k) {
            m_jobs.wait((1 + which) * pieces + k);
            QByteArray& rows = m_pieces[size_t(k)].rows[which];
            file.lines(rows);
            rows = QByteArray();
        }
    }

private:
    struct Piece {
        qint64 listed[2] = {0, 0};
        QByteArray rows[2];
    };
    /** Job k < pieces counts piece k; the next pieces jobs format the text rows, the last the others. */
    void run(int job)
    {
        const int pieces = int(m_pieces.size());
        const int k = job % pieces;
        const auto from = qint32(qint64(k) * m_piece);
        const auto to = qint32(std::min<qint64>(m_count, from + qint64(m_piece)));
        Piece& piece = m_pieces[size_t(k)];
        if (job < pieces) {
            for (qint32 i = from; i < to; ++i) {
                m_finish(i);
                piece.listed[0] += m_listed[0](i) ? 1 : 0;
                piece.listed[1] += m_listed[1](i) ? 1 : 0;
            }
            m_counted.count_down();
            return;
        }
        // Every piece is counted before any is formatted: each numbers on from the ones before it. The jobs are
        // taken in order, so each counting job has been taken, and ends, before this one waits.
        m_counted.wait();
        const int which = job < 2 * pieces ? 0 : 1;
        qint64 number = 0;
        for (int j = 0; j < k; ++j)
            number += m_pieces[size_t(j)].listed[which];
        QByteArray out;
        out.reserve(qsizetype(piece.listed[which]) * 80);
        const Listed& listed = m_listed[which];
        const FormatRow& format = m_format[which];
        for (qint32 i = from; i < to; ++i) {
            if (listed(i)) {
                format(i, ++number, out);
                out += "\r\n";
            }
        }
        piece.rows[which] = std::move(out);
    }
    const qint32 m_count;
    const qint32 m_piece;
    const Finish m_finish;
    const Listed m_listed[2];
    const FormatRow m_format[2];
    std::vector<Piece> m_pieces;
    std::latch m_counted;
    OrderedJobs m_jobs; // last: its threads use the members before it
};

/** A test of the log that counts for an employee of the table: what it does to that employee's day. */
struct Test {
    qint32 employee = -1;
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

/**
 * The tests of one stretch of the log whose names are being looked up together; each found employee's test is
 * kept in the stretch's order. The name index is waited for only when the first batch is answered.
 */
class PendingTests {
public:
    PendingTests(IndexBuild index, std::vector<Test>& found) : m_indexBuild(std::move(index)), m_found(found) {}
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
        m_indexBuild.get()->resolve(m_batch);
        for (int k = 0; k < n; ++k) {
            const qint32 i = m_batch.result(k);
            if (i >= 0) {
                m_found.push_back(m_tests[k]);
                m_found.back().employee = i;
            }
        }
        m_batch.clear();
    }

private:
    IndexBuild m_indexBuild; // a copy of its own, as each stretch's thread waits on it apart
    std::vector<Test>& m_found;
    EmployeeNameIndex::Batch m_batch;
    Test m_tests[EmployeeNameIndex::Batch::kSize];
};

/** Reads the tests of one stretch of the log into `found`; true when a line of it ends the reading. */
bool scanStretch(TextLineSplitter& lines, const DayRules& rules, const IndexBuild& index, std::vector<Test>& found)
{
    found.clear();
    PendingTests pending(index, found);
    QByteArrayView line;
    LogFieldBytes r;
    LogDateCache dates;
    const QDate& reportDate = rules.reportDate;
    // Most lines lie before the report day, or before the look-back window even at their day's last minute: their
    // date field, found by its commas, passes them over before they are split.
    const auto passedOver = [&](const QDate& date) {
        return rules.twiceTested ? secondsOf(date) + kLastMinuteOfDay <= rules.windowStart : date != reportDate;
    };
    const char* commas[4];
    LogDateLayout passed; // the last line passed over by its date
    while (lines.next(line)) {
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
            if (splitLogFieldTail(r)) {
                pending.flush();
                return true;
            }
            continue;
        }
        if (!splitLogFieldTail(r))
            continue;
        qint64 moment = 0;
        if (rules.twiceTested) {
            const qint64 time = minuteOfDay(r.TimeText);
            if (time < 0)
                continue;
            moment = secondsOf(date) + time;
            if (moment <= rules.windowStart || moment >= rules.windowEnd)
                continue;
        } else if (date != reportDate) {
            continue;
        }
        pending.add(r, moment);
    }
    pending.flush();
    return false;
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
    // The employees' days and the name index are made on threads of their own while the log's earlier days are
    // passed over (most lines need no name); the first test to look up waits for the index, the first to count
    // for the days.
    std::future<void> prepared = std::async(std::launch::async | std::launch::deferred, [&] {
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
    });
    const IndexBuild index = std::async(std::launch::async | std::launch::deferred, [&table] {
                                 return std::make_shared<const EmployeeNameIndex>(table);
                             }).share();
    const int threads = logSplitThreads();
    {
        const DayRules rules{reportDate, twiceTested, windowStart, windowEnd};
        std::vector<std::vector<Test>> found(size_t(logStretchSlots(threads)));
        bool daysReady = false;
        const LogPass read = scanLogInStretches(
            p.settings.LogPath, LineEnds::LfOnly, threads,
            [&](int slot, TextLineSplitter& lines) { return scanStretch(lines, rules, index, found[size_t(slot)]); },
            [&](int slot) {
                // The stretches' tests count in the log's order, so that a later test overwrites an earlier one.
                const std::vector<Test>& tests = found[size_t(slot)];
                if (tests.empty())
                    return;
                if (!daysReady) {
                    prepared.get();
                    daysReady = true;
                }
                for (const Test& t : tests)
                    countTest(t, days[size_t(t.employee)], twiceTested);
            });
        if (read == LogPass::Failed) {
            // Nothing reads the table any more once the message is up: a reload may come while it shows.
            prepared.wait();
            index.wait();
            return reportFailure(busy,
                                 QStringLiteral(" Error opening ") + p.settings.LogPath + QStringLiteral(" to read"));
        }
        if (!daysReady)
            prepared.get();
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
    // A large table's rows are formatted in pieces on threads of their own, while this thread writes the text
    // file's pieces in turn; the comma-separated file is opened only once the text file is in place.
    const qint32 piece = g_rowPiece > 0 ? g_rowPiece
                         : count < 8192 ? count
                                        : qint32((qint64(count) + 2 * threads - 1) / (2 * threads));
    RowWork rows(count, piece, threads, finish, textListed, csvListed, textRow, csvRow);

    const QString stamp = reportStamp(now);
    const auto fail = [&](const QString& message) {
        rows.stop();
        return reportFailure(busy, message);
    };
    ReportFile text(p.settings.ExceptTxtPath);
    if (!text.open())
        return fail(kTextError);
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
    rows.writeTo(0, text);
    if (!text.commit())
        return fail(kTextError);

    ReportFile csv(p.settings.ExceptCsvPath);
    if (!csv.open())
        return fail(kCsvError);
    csv.line(FormatShortDate(reportDate) + QStringLiteral(" ,   as of ") + stamp);
    rows.writeTo(1, csv);
    if (!csv.commit())
        return fail(kCsvError);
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
