// The monthly test report: a letter per strap and day for every employee, from the month's records of the log.
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "reports/LogScan.h"
#include "reports/OrderedJobs.h"
#include "reports/ReportCommon.h"
#include "reports/ReportWriters.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

const QString kLogError = QStringLiteral(" Error opening Log file to read");
const QString kTextError = QStringLiteral(" Error opening report file to write");
const QString kCsvError = QStringLiteral(" Error opening report .CSV file to write");

constexpr int kGridDays = 31;
constexpr int kCellsPerEmployee = 3 * kGridDays;
constexpr qsizetype kMaxUnmatched = 1000;
constexpr qint32 kTextsAhead = 8; // how many rows ahead the employees' texts are fetched

/** A number of `n` digits at `from` of the date text; -1 when one of them is no digit. */
int digitsAt(QByteArrayView text, qsizetype from, int n)
{
    int value = 0;
    for (int k = 0; k < n; ++k) {
        const char c = text[from + k];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

/** The month, day and year the monthly report takes from a date text by position (1-2, 4-5, 7-10). */
struct PositionDate {
    int month = 0, day = 0, year = 0;
};

bool positionDate(QByteArrayView text, PositionDate& d)
{
    if (text.size() < 10)
        return false;
    d.month = digitsAt(text, 0, 2);
    d.day = digitsAt(text, 3, 2);
    d.year = digitsAt(text, 6, 4);
    return d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31 && d.year >= 0;
}

/** The month's grid of the whole table and the names of the log that match no employee. */
struct MonthGrid {
    LargeBlock cells; // per employee: wrist, left and right for day 1, then day 2, and so on
    std::vector<QByteArray> unmatched;
    QSet<QByteArray> unmatchedSeen;
};

/** A month line of the log that names an employee: the letters it puts into that employee's cells of its day. */
struct Hit {
    qint32 employee = 0;
    qint8 day = 0;
    char wrist = 0, left = 0, right = 0;
};

/**
 * What one stretch of the log holds for the grid, in the stretch's order: the hits, and the names that match no
 * employee as first met (only a stretch's first 1000 can be among the report's first 1000).
 */
struct StretchFinds {
    std::vector<Hit> hits;
    std::vector<QByteArray> unmatched;
    QSet<QByteArray> seen;
    void clear()
    {
        hits.clear();
        unmatched.clear();
        seen.clear();
    }
};

/** The month's lines of one stretch whose names are being looked up together. */
class PendingLines {
public:
    PendingLines(const EmployeeNameIndex& index, StretchFinds& finds) : m_index(index), m_finds(finds) {}
    void add(const LogFieldBytes& r, int day)
    {
        Line& line = m_lines[m_batch.size()];
        line.day = day;
        line.wrist = strapLetter(r.WristCode, 'W');
        line.left = strapLetter(r.LeftCode, 'L');
        line.right = strapLetter(r.RightCode, 'R');
        // The name as written is kept for the list of unmatched names, while that list has room.
        line.name = qint32(m_names.size());
        if (qsizetype(m_finds.unmatched.size()) < kMaxUnmatched)
            m_names.append(r.LastName.data(), size_t(r.LastName.size()))
                .append(", ", 2)
                .append(r.FirstName.data(), size_t(r.FirstName.size()));
        line.nameLength = qint32(m_names.size()) - line.name;
        m_batch.add(r.LastName, r.FirstName, r.EmployeeID);
        if (m_batch.full())
            flush();
    }
    void flush()
    {
        const int n = m_batch.size();
        if (n == 0)
            return;
        m_index.resolve(m_batch);
        for (int k = 0; k < n; ++k) {
            const Line& line = m_lines[k];
            const qint32 i = m_batch.result(k);
            if (i < 0)
                unmatched(line);
            else if (line.wrist || line.left || line.right)
                m_finds.hits.push_back({i, qint8(line.day), line.wrist, line.left, line.right});
        }
        m_batch.clear();
        m_names.clear();
    }

private:
    struct Line {
        int day = 0;
        char wrist = 0, left = 0, right = 0;
        qint32 name = 0, nameLength = 0;
    };
    void unmatched(const Line& line)
    {
        if (qsizetype(m_finds.unmatched.size()) >= kMaxUnmatched || line.nameLength == 0)
            return;
        const QByteArray name(m_names.data() + line.name, line.nameLength);
        if (!m_finds.seen.contains(name)) {
            m_finds.seen.insert(name);
            m_finds.unmatched.push_back(name);
        }
    }
    const EmployeeNameIndex& m_index;
    StretchFinds& m_finds;
    EmployeeNameIndex::Batch m_batch;
    Line m_lines[EmployeeNameIndex::Batch::kSize];
    std::string m_names;
};

/** Reads the month's lines of one stretch; true when a line of it ends the reading. */
bool scanStretch(TextLineSplitter& lines, int month, int year, const EmployeeNameIndex& index, StretchFinds& finds)
{
    finds.clear();
    QByteArrayView line;
    LogFieldBytes r;
    PositionDate d;
    PendingLines pending(index, finds);
    const char* commas[4];
    LogDateLayout passed; // the last line passed over by its date, which most lines of its day share
    while (lines.next(line)) {
        if (passed.sameAs(line))
            continue;
        // The date decides first; the rest of a line is split only when the line can count or stop the reading.
        if (!splitLogFieldHead(line, r))
            continue;
        const bool dated = positionDate(r.DateText, d);
        const bool inMonth = dated && d.month == month && d.year == year;
        // The log is in time order, yet only a record later in both month and year ends the reading.
        const bool later = dated && d.month > month && d.year > year;
        if (!inMonth && !later) {
            if (findFourCommas(line, commas))
                passed.remember(line, commas);
            continue;
        }
        if (!splitLogFieldTail(r))
            continue;
        if (later) {
            pending.flush();
            return true;
        }
        pending.add(r, d.day);
    }
    pending.flush();
    return false;
}

/** Puts one stretch's finds into the grid, after those of the stretches before it. */
void mergeStretch(const StretchFinds& finds, MonthGrid& grid)
{
    const auto cellOf = [&grid](const Hit& h) {
        return grid.cells.data() + qsizetype(h.employee) * kCellsPerEmployee + 3 * (h.day - 1);
    };
    constexpr size_t kAhead = 16;
    const size_t n = finds.hits.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n)
            __builtin_prefetch(cellOf(finds.hits[k + kAhead]), 1, 3);
        const Hit& h = finds.hits[k];
        char* cell = cellOf(h);
        if (h.wrist)
            cell[0] = h.wrist;
        if (h.left)
            cell[1] = h.left;
        if (h.right)
            cell[2] = h.right;
    }
    for (const QByteArray& name : finds.unmatched) {
        if (qsizetype(grid.unmatched.size()) >= kMaxUnmatched)
            break;
        if (!grid.unmatchedSeen.contains(name)) {
            grid.unmatchedSeen.insert(name);
            grid.unmatched.push_back(name);
        }
    }
}

LogPass readMonth(const QString& logPath, int month, int year, const EmployeeNameIndex& index, int threads,
                  MonthGrid& grid)
{
    std::vector<StretchFinds> finds(size_t(logStretchSlots(threads)));
    return scanLogInStretches(
        logPath, LineEnds::LfOnly, threads,
        [&](int slot, TextLineSplitter& lines) { return scanStretch(lines, month, year, index, finds[size_t(slot)]); },
        [&](int slot) { mergeStretch(finds[size_t(slot)], grid); });
}

/** The three letters of each of `days` days, each followed by the `N` bytes of `sep`, written in place. */
template <size_t N> void appendDays(QByteArray& row, const char* cells, int days, const char (&sep)[N + 1])
{
    const qsizetype start = row.size();
    row.resize(start + days * qsizetype(3 + N));
    char* out = row.data() + start;
    for (int d = 0; d < days; ++d, cells += 3, out += 3 + N) {
        std::memcpy(out, cells, 3);
        std::memcpy(out + 3, sep, N);
    }
}

/** The unneeded-strap rule and the leave letters, for the entries [from, to) of the table. */
void finishGrid(const EmployeeTable& table, qint32 from, qint32 to, const QDate& first, MonthGrid& grid)
{
    const int days = first.daysInMonth();
    const int firstDay = first.dayOfYear();
    for (qint32 i = from; i < to; ++i) {
        if (i + kTextsAhead < to)
            __builtin_prefetch(table[i + kTextsAhead].Attendance.constData());
        const EmployeeRecord& r = table[i];
        char* cells = grid.cells.data() + qsizetype(i) * kCellsPerEmployee;
        const bool wristOnlyHeels = r.FootEnable == 0 && r.WristEnable == -1;
        const bool heelsOnlyWrist = r.FootEnable == -1 && r.WristEnable == 0;
        // Only the straps an employee does not need lose their "H"; most employees need all three.
        if (heelsOnlyWrist || wristOnlyHeels) {
            for (int c = 0; c < kCellsPerEmployee; ++c) {
                const bool wrist = c % 3 == 0;
                if (cells[c] == 'H' && wrist == heelsOnlyWrist)
                    cells[c] = '-';
            }
        }
        for (int d = 0; d < days; ++d) {
            const char leave = r.attendanceOn(firstDay + d);
            if (leave != 'A' && leave != 0)
                cells[3 * d] = cells[3 * d + 1] = cells[3 * d + 2] = leave;
        }
    }
}

/** The rows of the table entries [from, to) in both files; the text numbers its listed rows from `number`. */
struct RowPiece {
    qint32 from = 0, to = 0;
    qint64 listed = 0; // the listed entries of the piece
    qint64 number = 0; // the text number before the piece's first listed row
    QByteArray text, csv;
};

/** The table cut into pieces of rows for `threads` threads, a few per thread so that none waits long for the last. */
std::vector<RowPiece> rowPieces(qint32 count, int threads)
{
    const qint32 pieces = threads <= 1 ? std::min<qint32>(count, 1) : std::min<qint32>(count, 4 * threads);
    std::vector<RowPiece> out(static_cast<size_t>(pieces));
    for (qint32 k = 0; k < pieces; ++k) {
        out[size_t(k)].from = qint32(qint64(count) * k / pieces);
        out[size_t(k)].to = qint32(qint64(count) * (k + 1) / pieces);
    }
    return out;
}

} // namespace

bool MakeMonthlyReport()
{
    Program& p = program();
    ReloadNamesFileIfChanged();
    ReportParameters& report = p.report;
    if (!findSelectedEmployeeAgain(report))
        return false;
    BusyPointer busy;
    const int month = report.ReportMonth;
    // A month that names no month has no grid: the text phase fails before any file is touched.
    if (month < 1 || month > 12)
        return reportFailure(busy, kTextError);
    const QDateTime now = Clock::now();
    bool laterMonth = false;
    const int year = reportYearOf(month, now.date(), &laterMonth);
    if (laterMonth)
        messages().warningBox(kPreviousYearMessage);

    const EmployeeTable& table = p.table;
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));
    MonthGrid grid;
    grid.cells = LargeBlock(size_t(count) * kCellsPerEmployee);
    // The rows are made in pieces on several threads, each piece numbering its text rows from the listed entries
    // before it. Which entries are listed, and the grid's blank cells, are made by a thread of their own while the
    // name index is built and the log read.
    const int threads = logSplitThreads();
    std::vector<RowPiece> pieces = rowPieces(count, threads);
    const int pieceCount = int(pieces.size());
    std::vector<char> listed(static_cast<size_t>(count));
    std::atomic<bool> cleared{false};
    std::jthread listing([&] {
        std::memset(grid.cells.data(), '-', size_t(count) * kCellsPerEmployee);
        cleared = true;
        cleared.notify_all();
        for (RowPiece& piece : pieces)
            for (qint32 i = piece.from; i < piece.to; ++i)
                piece.listed += listed[size_t(i)] = isListedEntry(i, report, p.settings) ? 1 : 0;
    });
    {
        const EmployeeNameIndex index(table);
        cleared.wait(false);
        // The whole log is read before a report file is opened, so a failed read leaves both as they were.
        if (readMonth(p.settings.LogPath, month, year, index, threads, grid) == LogPass::Failed) {
            // Nothing reads the table any more while the message is up and the program goes on.
            listing.join();
            return reportFailure(busy, kLogError);
        }
    }
    listing.join();
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    const QString stamp = reportStamp(now);
    for (int k = 1; k < pieceCount; ++k)
        pieces[size_t(k)].number = pieces[size_t(k - 1)].number + pieces[size_t(k - 1)].listed;
    // A piece's text rows are made first, and its grid finished before them; the comma-separated rows, made once
    // all text rows are under way, take the finished grid and are ready by the time the text file stands on the disk.
    std::vector<std::atomic<bool>> finished(static_cast<size_t>(pieceCount));
    OrderedJobs rows(2 * pieceCount, threads, [&](int job) {
        const bool csvRows = job >= pieceCount;
        const int k = csvRows ? job - pieceCount : job;
        RowPiece& piece = pieces[size_t(k)];
        if (csvRows) {
            finished[size_t(k)].wait(false);
        } else {
            finishGrid(table, piece.from, piece.to, first, grid);
            finished[size_t(k)] = true;
            finished[size_t(k)].notify_all();
        }
        QByteArray& out = csvRows ? piece.csv : piece.text;
        out.reserve(piece.listed * (csvRows ? 64 + 5 * days : 48 + 4 * days));
        qint64 number = piece.number;
        for (qint32 i = piece.from; i < piece.to; ++i) {
            // The texts of later rows lie scattered on the heap: fetched while these rows are made.
            if (i + kTextsAhead < piece.to) {
                const EmployeeRecord& later = table[i + kTextsAhead];
                __builtin_prefetch(csvRows ? later.FullName.constData() : later.LastName.constData());
                __builtin_prefetch(csvRows ? later.EmployeeID.constData() : later.FirstName.constData());
                if (!csvRows)
                    __builtin_prefetch(later.EmployeeID.constData());
            }
            if (!listed[size_t(i)])
                continue;
            const EmployeeRecord& r = table[i];
            const char* cells = grid.cells.data() + qsizetype(i) * kCellsPerEmployee;
            if (csvRows) {
                appendCsvRowStart(out, i + 1, r);
                appendDays<2>(out, cells, days, ", ");
            } else {
                appendCount(out, ++number, 5);
                appendNameCell(out, r.LastName, r.FirstName, r.EmployeeID);
                appendDays<1>(out, cells, days, " ");
            }
            out += "\r\n";
        }
    });

    const auto fail = [&](const QString& message) {
        rows.stop();
        return reportFailure(busy, message);
    };
    ReportFile text(p.settings.ReportTxtPath);
    if (!text.open())
        return fail(kTextError);
    text.line(QString(45, u' ') + p.settings.CompanyName + QStringLiteral(" Monthly ESD Protection Test Report for ") +
              monthName(month) + u' ' + QString::number(year).rightJustified(4, u'0') + QStringLiteral("    as of ") +
              stamp);
    text.line(QString(48, u' ') + QStringLiteral("For Wrist strap, Left Heel, and Right Heel"));
    text.line(QString(51, u' ') + QStringLiteral("g=good, H=high, L=Low, -=not measured"));
    text.line(QString(51, u' ') +
              QStringLiteral("D=Disabled, h= Holiday, M=MiscAbs, N=NoReport, n= notTested, P=Personal"));
    text.line(QString(51, u' ') + QStringLiteral("S=Sick, T=TrainingU=Unplanned, V=Vacation, X=eXpired, 4=4hours"));
    text.line(u"");
    QString dayLine(43, u' ');
    QString strapLine = QStringLiteral("  #         USER             ID#           ");
    for (int d = 1; d <= days; ++d) {
        dayLine += u' ' + QString::number(d).leftJustified(3, u' ');
        strapLine += QStringLiteral("WLR ");
    }
    text.line(dayLine);
    text.line(strapLine);
    for (int k = 0; k < pieceCount; ++k) {
        rows.wait(k);
        text.lines(pieces[size_t(k)].text);
        pieces[size_t(k)].text = QByteArray();
    }
    if (!grid.unmatched.empty()) {
        text.line(u"");
        text.line(u"");
        text.line(u"The following names were found in the log file but have been changed or deleted in the names "
                  u"file");
        for (const QByteArray& name : grid.unmatched) {
            text.bytes() += name;
            text.endLine();
        }
    }
    if (!text.commit())
        return fail(kTextError);

    ReportFile csv(p.settings.ReportCsvPath);
    if (!csv.open())
        return fail(kCsvError);
    csv.line(numtext::basicInt(month) + QStringLiteral(", =Month, ") + numtext::basicInt(year) +
             QStringLiteral(", =Year, as of ") + stamp);
    for (int k = 0; k < pieceCount; ++k) {
        rows.wait(pieceCount + k);
        csv.lines(pieces[size_t(k)].csv);
        pieces[size_t(k)].csv = QByteArray();
    }
    if (!csv.commit())
        return fail(kCsvError);
    return true;
}
