// The two reports that read the employee table alone: certification expirations and the month's leave letters.
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/NumberText.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

#include <array>

namespace {

// Each of these four texts is returned as a run's failure message; the vacation text message also
// covers a report month that names no month, before any file is touched.
const QString kCertifTextError = QStringLiteral(" Error opening certification report file to write");
const QString kCertifCsvError = QStringLiteral(" Error opening certification report .CSV file to write");
const QString kVacationTextError = QStringLiteral(" Error opening vacation report file to write");
const QString kVacationCsvError = QStringLiteral(" Error opening vacation report .CSV file to write");

// An entry is listed only when it is the selected employee (any negative index selects everyone),
// its work group passes the filter, and its certification has expired on or before the report
// date.
bool certificationListed(qint32 i, const EmployeeTable& table, const ReportParameters& report)
{
    if (report.SelectedEmployeeIndex >= 0 && i != report.SelectedEmployeeIndex)
        return false;
    const EmployeeRecord& r = table[i];
    // With no filter every group passes, so the ID need not be read.
    if (!report.WorkGroupFilter.isEmpty() && !passesWorkGroupTest(report.WorkGroupFilter, workGroupOf(r.EmployeeID)))
        return false;
    // An invalid expiration or report date lists nothing; with day 15 of a month as the report
    // date, an expiration on that day is listed and one on day 16 is not.
    return r.CertificationExpiration.isValid() && report.ReportDate.isValid() &&
           r.CertificationExpiration <= report.ReportDate;
}

/** The letter of the vacation grid: the leave letter, "-" for any other day. */
char vacationLetter(const EmployeeRecord& r, int dayOfYear)
{
    // Attendance is read by day of the year; only leave letters pass, so the grid shows where
    // leave fell and every other code becomes "-".
    const char c = r.attendanceOn(dayOfYear);
    return isLeaveLetter(c) ? c : '-';
}

/** The vacation letters of `days` days from `firstDay` of the year, each followed by `sep`. */
void appendVacationDays(QByteArray& row, const EmployeeRecord& r, int firstDay, int days, QByteArrayView sep)
{
    // The buffer holds one month, so `days` must not exceed 31.
    char letters[31];
    for (int d = 0; d < days; ++d)
        letters[d] = vacationLetter(r, firstDay + d);
    appendDayCells(row, letters, 1, days, sep);
}

} // namespace

// The text file is written first and the CSV only after it succeeds; the first phase that fails
// ends the run with its message, and both paths are returned only when both were written.
ReportOutcome writeCertificationReport(const ReportRequest& request)
{
    const Settings& settings = request.settings;
    const ReportParameters& report = request.report;
    const QString stamp = reportStamp(request.now);
    QByteArray sep;
    cp1252::encodeAppend(dateSeparator(), sep);
    const EmployeeTable& table = *request.table;
    // Rows stop at the smaller of NameCount and the records held, so NameCount 120 over 100
    // records reads 100 entries and never indexes past the table.
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));

    const auto listed = [&](qint32 i) { return certificationListed(i, table, report); };
    // Gives month, day, year in the order both files print dates: day 7 of month 3 becomes {3, 7,
    // year}.
    const auto expiration = [&](qint32 i) {
        int year = 0, month = 0, day = 0;
        table[i].CertificationExpiration.getDate(&year, &month, &day);
        return std::array<int, 3>{month, day, year};
    };

    ReportFile text(settings.CertifTxtPath);
    const bool textWritten = writeReportFile(text, [&](ReportFile& file) {
        file.line(u' ' + settings.CompanyName + QStringLiteral(" ESD Protection Test Certification Report for ") +
                  formatLongDate(report.ReportDate) + QStringLiteral("    as of ") + stamp);
        file.line(u"");
        file.line(u"");
        file.line(u"  #         USER             ID#         TYPE  CERTIFICATION EXPIRATION DATE");
        writeRows(file, count, listed, [&](qint32 i, qint64 number, QByteArray& row) {
            const auto [month, day, year] = expiration(i);
            appendCount(row, number, 3);
            FormatEmployeeNameCell(row, table, i);
            cp1252::encodeAppend(table[i].CertificationType, row);
            row += ", ";
            appendJoinedDate(row, {month, day, year}, {1, 1, 1}, sep);
        });
    });
    // On a failed text phase the CSV file is never opened.
    if (!textWritten)
        return {{}, kCertifTextError};

    ReportFile csv(settings.CertifCsvPath);
    const bool csvWritten = writeReportFile(csv, [&](ReportFile& file) {
        const QDate& d = report.ReportDate;
        // The CSV's first line is the report date alone, month, day and year joined by the encoded
        // date separator.
        appendJoinedDate(file.bytes(), {d.month(), d.day(), d.year()}, {2, 2, 4}, sep);
        file.endLine();
        writeRows(file, count, listed, [&](qint32 i, qint64 number, QByteArray& row) {
            const auto [month, day, year] = expiration(i);
            appendCsvRowStart(row, number, table[i]);
            cp1252::encodeAppend(table[i].CertificationType, row);
            row += ", ";
            // The CSV row keeps only the year's last two digits: 2031 gives 31, where the text row
            // prints 2031.
            appendJoinedDate(row, {month, day, year % 100}, {1, 1, 2}, sep);
        });
    });
    if (!csvWritten)
        return {{}, kCertifCsvError};
    return {{text.path(), csv.path()}, {}};
}

ReportOutcome MakeCertificationReport()
{
    ReportRun run;
    run.showsBusy = false;
    return runReport(writeCertificationReport, run);
}

ReportOutcome writeVacationReport(const ReportRequest& request)
{
    // A month that names no month has no grid: the text phase fails before it touches a file.
    const std::optional<MonthOfReport> opened = monthOfReport(request);
    if (!opened)
        return {{}, kVacationTextError};
    const MonthOfReport& m = *opened;
    // Day d of the month, counted from 0, reads day firstDay + d of the year: if the month begins
    // on day 60, its fifth day reads day 64.
    const int firstDay = m.first.dayOfYear();
    const Settings& settings = request.settings;
    const ReportParameters& report = request.report;
    const EmployeeTable& table = *request.table;

    const auto listed = [&](qint32 i) { return isListedEntry(i, table, report, settings); };

    ReportFile text(settings.VacationTxtPath);
    const bool textWritten = writeReportFile(text, [&](ReportFile& file) {
        // The title is pushed right by 45 spaces; the day heading below it gives each day three
        // columns, " 7 " or " 12", as each grid cell has a letter and its two-space separator.
        file.line(QString(45, u' ') + settings.CompanyName + QStringLiteral(" Monthly Vacation Report for ") +
                  monthName(m.month) + u' ' + numtext::basicInt(m.year) + QStringLiteral("    as of ") + m.stamp);
        file.line(u"");
        QString days3 = QString(43, u' ');
        for (int d = 1; d <= m.days; ++d)
            days3 += u' ' + QString::number(d).leftJustified(2, u' ');
        file.line(days3);
        file.line(u"  #         USER             ID#           ");
        writeRows(file, m.entries, listed, [&](qint32 i, qint64 number, QByteArray& row) {
            appendCount(row, number, 3);
            FormatEmployeeNameCell(row, table, i);
            // The text grid separates letters with two spaces; the CSV below uses ", ".
            appendVacationDays(row, table[i], firstDay, m.days, "  ");
        });
    });
    if (!textWritten)
        return {{}, kVacationTextError};

    ReportFile csv(settings.VacationCsvPath);
    const bool csvWritten = writeReportFile(csv, [&](ReportFile& file) {
        appendMonthCsvTitle(file.bytes(), m.month, m.year, m.stamp);
        file.endLine();
        // Numbered by the entry's place in the table.
        writeRows(file, m.entries, listed, [&](qint32 i, qint64, QByteArray& row) {
            // i + 1 is the entry's place in the table counted from 1, so with entries 0 and 2
            // listed the rows read 1 and 3, whatever number writeRows passes.
            appendCsvRowStart(row, i + 1, table[i]);
            appendVacationDays(row, table[i], firstDay, m.days, ", ");
        });
    });
    if (!csvWritten)
        return {{}, kVacationCsvError};
    return {{text.path(), csv.path()}, {}};
}

ReportOutcome MakeVacationReport()
{
    return runMonthReport(writeVacationReport);
}
