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
void finishGrid(const EmployeeTable& table, qint32 count, const QDate& first, MonthGrid& grid)
{
    const int days = first.daysInMonth();
    const int firstDay = first.dayOfYear();
    for (qint32 i = 0; i < count; ++i) {
        const EmployeeRecord& r = table[i];
        char* cells = grid.cells.data() + qsizetype(i) * kCellsPerEmployee;
        for (int d = 0; d < days; ++d) {
            char* wlr = cells + 3 * d;
            dropUnneededHighs(wlr, r.WristEnable, r.FootEnable);
            overlayLeaveLetter(wlr, r.attendanceOn(firstDay + d));
        }
    }
}

} // namespace

ReportOutcome writeMonthlyReport(const ReportRequest& request)
{
    const Settings& settings = request.settings;
    const ReportParameters& report = request.report;
    // A month that names no month has no grid: the text phase fails before any file is touched.
    const QDate first = reportMonthOf(request);
    if (!first.isValid())
        return {{}, kTextError};
    const int month = first.month();
    const int year = first.year();
    const QDateTime& now = request.now;

    const EmployeeTable& table = *request.table;
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));
    MonthGrid grid;
    grid.cells.assign(size_t(count) * kCellsPerEmployee, '-');
    {
        const EmployeeNameIndex index(table);
        // The whole log is read before a report file is opened, so a failed read leaves both as they were.
        if (!readMonth(settings.LogPath, month, year, index, grid))
            return {{}, kLogError};
    }
    const int days = first.daysInMonth();
    const QString stamp = reportStamp(now);
    finishGrid(table, count, first, grid);
    std::vector<char> listed(static_cast<size_t>(count));
    for (qint32 i = 0; i < count; ++i)
        listed[size_t(i)] = isListedEntry(i, table, report, settings) ? 1 : 0;
    const auto isListed = [&listed](qint32 i) { return listed[size_t(i)] != 0; };
    const auto cellsOf = [&grid](qint32 i) { return grid.cells.data() + qsizetype(i) * kCellsPerEmployee; };

    ReportFile text(settings.ReportTxtPath);
    const bool textWritten = writeReportFile(text, [&](ReportFile& file) {
        file.line(QString(45, u' ') + settings.CompanyName +
                  QStringLiteral(" Monthly ESD Protection Test Report for ") + monthName(month) + u' ' +
                  QString::number(year).rightJustified(4, u'0') + QStringLiteral("    as of ") + stamp);
        file.line(QString(48, u' ') + QStringLiteral("For Wrist strap, Left Heel, and Right Heel"));
        file.line(QString(51, u' ') + QStringLiteral("g=good, H=high, L=Low, -=not measured"));
        file.line(QString(51, u' ') +
                  QStringLiteral("D=Disabled, h= Holiday, M=MiscAbs, N=NoReport, n= notTested, P=Personal"));
        file.line(QString(51, u' ') + QStringLiteral("S=Sick, T=TrainingU=Unplanned, V=Vacation, X=eXpired, 4=4hours"));
        file.line(u"");
        QString dayLine(43, u' ');
        QString strapLine = QStringLiteral("  #         USER             ID#           ");
        for (int d = 1; d <= days; ++d) {
            dayLine += u' ' + QString::number(d).leftJustified(3, u' ');
            strapLine += QStringLiteral("WLR ");
        }
        file.line(dayLine);
        file.line(strapLine);
        writeRows(file, count, isListed, [&](qint32 i, qint64 number, QByteArray& row) {
            appendCount(row, number, 5);
            FormatEmployeeNameCell(row, table, i);
            appendDayCells(row, cellsOf(i), 3, days, " ");
        });
        if (!grid.unmatched.empty()) {
            file.line(u"");
            file.line(u"");
            file.line(u"The following names were found in the log file but have been changed or deleted in the "
                      u"names file");
            for (const QByteArray& name : grid.unmatched) {
                file.bytes() += name;
                file.endLine();
            }
        }
    });
    if (!textWritten)
        return {{}, kTextError};

    ReportFile csv(settings.ReportCsvPath);
    const bool csvWritten = writeReportFile(csv, [&](ReportFile& file) {
        appendMonthCsvTitle(file.bytes(), month, year, stamp);
        file.endLine();
        // Numbered by the entry's place in the table.
        writeRows(file, count, isListed, [&](qint32 i, qint64, QByteArray& row) {
            appendCsvRowStart(row, i + 1, table[i]);
            appendDayCells(row, cellsOf(i), 3, days, ", ");
        });
    });
    if (!csvWritten)
        return {{}, kCsvError};
    return {{text.path(), csv.path()}, {}};
}

bool MakeMonthlyReport()
{
    return runMonthReport(writeMonthlyReport);
}
