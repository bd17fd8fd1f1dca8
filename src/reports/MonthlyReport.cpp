// The monthly test report: a letter per strap and day for every employee, from the month's records of the log.
#include "platform/Cp1252.h"
#include "records/NumberText.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const QString kLogError = QStringLiteral(" Error opening Log file to read");
const QString kTextError = QStringLiteral(" Error opening report file to write");
const QString kCsvError = QStringLiteral(" Error opening report .CSV file to write");

constexpr int kGridDays = 31;
constexpr int kCellsPerEmployee = 3 * kGridDays;
constexpr qsizetype kMaxUnmatched = 1000;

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
    std::vector<char> cells; // per employee: wrist, left and right for day 1, then day 2, and so on
    std::vector<QByteArray> unmatched;
    QSet<QByteArray> unmatchedSeen;
};

/** Reads the month's lines of the log into the grid, in the log's order, so that a later test overwrites. */
bool readMonth(const QString& logPath, int month, int year, const EmployeeNameIndex& index, MonthGrid& grid)
{
    LogFieldBytes r;
    PositionDate d;
    QByteArray name;
    return readLog(logPath, LineEnds::LfOnly, [&](QByteArrayView line) {
        // The date decides first; the rest of a line is split only when the line can count or stop the reading.
        if (!splitLogFieldHead(line, r))
            return true;
        const bool dated = positionDate(r.DateText, d);
        const bool inMonth = dated && d.month == month && d.year == year;
        // The log is in time order, yet only a record later in both month and year ends the reading.
        const bool later = dated && d.month > month && d.year > year;
        if ((!inMonth && !later) || !splitLogFieldTail(r))
            return true;
        if (later)
            return false;
        const qint32 i = index.find(r.LastName, r.FirstName, r.EmployeeID);
        if (i < 0) {
            if (qsizetype(grid.unmatched.size()) >= kMaxUnmatched)
                return true;
            name.resize(0);
            name.append(r.LastName).append(", ").append(r.FirstName);
            if (!name.isEmpty() && !grid.unmatchedSeen.contains(name)) {
                grid.unmatchedSeen.insert(name);
                grid.unmatched.push_back(name);
            }
            return true;
        }
        char* cell = grid.cells.data() + qsizetype(i) * kCellsPerEmployee + 3 * (d.day - 1);
        if (const char c = ResultCode(r.WristCode, 'W'))
            cell[0] = c;
        if (const char c = ResultCode(r.LeftCode, 'L'))
            cell[1] = c;
        if (const char c = ResultCode(r.RightCode, 'R'))
            cell[2] = c;
        return true;
    });
}

/** The unneeded-strap rule and the leave letters, for every entry of the table. */
void finishGrid(const EmployeeTable& table, const MonthOfReport& m, MonthGrid& grid)
{
    const int firstDay = m.first.dayOfYear();
    for (qint32 i = 0; i < m.entries; ++i) {
        const EmployeeRecord& r = table[i];
        char* cells = grid.cells.data() + qsizetype(i) * kCellsPerEmployee;
        for (int d = 0; d < m.days; ++d) {
            char* wlr = cells + 3 * d;
            dropUnneededHighs(wlr, r.WristEnable, r.FootEnable);
            overlayLeaveLetter(wlr, r.attendanceOn(firstDay + d));
        }
    }
}

/** One run of the monthly report: its month, the grid the log gave and who is listed. */
struct MonthlyRun {
    const ReportRequest& request;
    MonthOfReport month;
    MonthGrid grid;
    std::vector<char> listed;

    const char* cellsOf(qint32 i) const { return grid.cells.data() + qsizetype(i) * kCellsPerEmployee; }
    bool isListed(qint32 i) const { return listed[size_t(i)] != 0; }
};

/** The title, the letters' key and the day and strap headings. */
void writeMonthlyHeading(const MonthlyRun& run, ReportFile& file)
{
    const MonthOfReport& m = run.month;
    file.line(QString(45, u' ') + run.request.settings.CompanyName +
              QStringLiteral(" Monthly ESD Protection Test Report for ") + monthName(m.month) + u' ' +
              QString::number(m.year).rightJustified(4, u'0') + QStringLiteral("    as of ") + m.stamp);
    file.line(QString(48, u' ') + QStringLiteral("For Wrist strap, Left Heel, and Right Heel"));
    file.line(QString(51, u' ') + QStringLiteral("g=good, H=high, L=Low, -=not measured"));
    file.line(QString(51, u' ') +
              QStringLiteral("D=Disabled, h= Holiday, M=MiscAbs, N=NoReport, n= notTested, P=Personal"));
    file.line(QString(51, u' ') + QStringLiteral("S=Sick, T=TrainingU=Unplanned, V=Vacation, X=eXpired, 4=4hours"));
    file.line(u"");
    QString dayLine(43, u' ');
    QString strapLine = QStringLiteral("  #         USER             ID#           ");
    for (int d = 1; d <= m.days; ++d) {
        dayLine += u' ' + QString::number(d).leftJustified(3, u' ');
        strapLine += QStringLiteral("WLR ");
    }
    file.line(dayLine);
    file.line(strapLine);
}

void writeMonthlyText(const MonthlyRun& run, ReportFile& file)
{
    writeMonthlyHeading(run, file);
    const EmployeeTable& table = *run.request.table;
    const int days = run.month.days;
    writeRows(
        file, run.month.entries, [&run](qint32 i) { return run.isListed(i); },
        [&](qint32 i, qint64 number, QByteArray& row) {
            appendCount(row, number, 5);
            FormatEmployeeNameCell(row, table, i);
            appendDayCells(row, run.cellsOf(i), 3, days, " ");
        });
    if (run.grid.unmatched.empty())
        return;
    file.line(u"");
    file.line(u"");
    file.line(u"The following names were found in the log file but have been changed or deleted in the names file");
    for (const QByteArray& name : run.grid.unmatched) {
        file.bytes() += name;
        file.endLine();
    }
}

void writeMonthlyCsv(const MonthlyRun& run, ReportFile& file)
{
    const MonthOfReport& m = run.month;
    const EmployeeTable& table = *run.request.table;
    appendMonthCsvTitle(file.bytes(), m.month, m.year, m.stamp);
    file.endLine();
    // Numbered by the entry's place in the table.
    writeRows(
        file, m.entries, [&run](qint32 i) { return run.isListed(i); },
        [&](qint32 i, qint64, QByteArray& row) {
            appendCsvRowStart(row, i + 1, table[i]);
            appendDayCells(row, run.cellsOf(i), 3, m.days, ", ");
        });
}

} // namespace

ReportOutcome writeMonthlyReport(const ReportRequest& request)
{
    // A month that names no month has no grid: the text phase fails before any file is touched.
    const std::optional<MonthOfReport> opened = monthOfReport(request);
    if (!opened)
        return {{}, kTextError};
    MonthlyRun run{request, *opened, {}, {}};
    const MonthOfReport& m = run.month;
    const Settings& settings = request.settings;
    const EmployeeTable& table = *request.table;
    run.grid.cells.assign(size_t(m.entries) * kCellsPerEmployee, '-');
    {
        const EmployeeNameIndex index(table);
        // The whole log is read before a report file is opened, so a failed read leaves both as they were.
        if (!readMonth(settings.LogPath, m.month, m.year, index, run.grid))
            return {{}, kLogError};
    }
    finishGrid(table, m, run.grid);
    run.listed.resize(static_cast<size_t>(m.entries));
    for (qint32 i = 0; i < m.entries; ++i)
        run.listed[size_t(i)] = isListedEntry(i, table, request.report, settings) ? 1 : 0;

    ReportFile text(settings.ReportTxtPath);
    if (!writeReportFile(text, [&run](ReportFile& file) { writeMonthlyText(run, file); }))
        return {{}, kTextError};
    ReportFile csv(settings.ReportCsvPath);
    if (!writeReportFile(csv, [&run](ReportFile& file) { writeMonthlyCsv(run, file); }))
        return {{}, kCsvError};
    return {{text.path(), csv.path()}, {}};
}

ReportOutcome MakeMonthlyReport()
{
    return runMonthReport(writeMonthlyReport);
}
