// The two reports that read the employee table alone: certification expirations and the month's leave letters.
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/NumberText.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

namespace {

const QString kCertifTextError = QStringLiteral(" Error opening certification report file to write");
const QString kCertifCsvError = QStringLiteral(" Error opening certification report .CSV file to write");
const QString kVacationTextError = QStringLiteral(" Error opening vacation report file to write");
const QString kVacationCsvError = QStringLiteral(" Error opening vacation report .CSV file to write");

bool certificationListed(qint32 i, const EmployeeTable& table, const ReportParameters& report)
{
    if (report.SelectedEmployeeIndex >= 0 && i != report.SelectedEmployeeIndex)
        return false;
    const EmployeeRecord& r = table[i];
    // With no filter every group passes, so the ID need not be read.
    if (!report.WorkGroupFilter.isEmpty() && !passesWorkGroupTest(report.WorkGroupFilter, workGroupOf(r.EmployeeID)))
        return false;
    return r.CertificationExpiration.isValid() && report.ReportDate.isValid() &&
           r.CertificationExpiration <= report.ReportDate;
}

/** The letter of the vacation grid: the attendance letter, with "-" for an available day. */
char vacationLetter(const EmployeeRecord& r, int dayOfYear)
{
    const char c = r.attendanceOn(dayOfYear);
    return c == 'A' || c == 0 ? '-' : c;
}

/** The vacation letters of `days` days from `firstDay` of the year, each followed by `sep`. */
void appendVacationDays(QByteArray& row, const EmployeeRecord& r, int firstDay, int days, QByteArrayView sep)
{
    char letters[31];
    for (int d = 0; d < days; ++d)
        letters[d] = vacationLetter(r, firstDay + d);
    appendDayCells(row, letters, 1, days, sep);
}

} // namespace

ReportOutcome writeCertificationReport(const ReportRequest& request)
{
    const Settings& settings = request.settings;
    const ReportParameters& report = request.report;
    const QString stamp = reportStamp(request.now);
    QByteArray sep;
    appendCp1252(sep, dateSeparator());
    const EmployeeTable& table = *request.table;
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));

    ReportFile text(settings.CertifTxtPath);
    if (!text.open())
        return {{}, kCertifTextError};
    text.line(u' ' + settings.CompanyName + QStringLiteral(" ESD Protection Test Certification Report for ") +
              formatLongDate(report.ReportDate) + QStringLiteral("    as of ") + stamp);
    text.line(u"");
    text.line(u"");
    text.line(u"  #         USER             ID#         TYPE  CERTIFICATION EXPIRATION DATE");
    qint64 number = 0;
    for (qint32 i = 0; i < count; ++i) {
        if (!certificationListed(i, table, report))
            continue;
        const EmployeeRecord& r = table[i];
        int year = 0, month = 0, day = 0;
        r.CertificationExpiration.getDate(&year, &month, &day);
        QByteArray& row = text.bytes();
        appendCount(row, ++number, 3);
        FormatEmployeeNameCell(row, table, i);
        appendCp1252(row, r.CertificationType);
        row += ", ";
        appendJoinedDate(row, {month, day, year}, {1, 1, 1}, sep);
        text.endLine();
    }
    if (!text.commit())
        return {{}, kCertifTextError};

    ReportFile csv(settings.CertifCsvPath);
    if (!csv.open())
        return {{}, kCertifCsvError};
    const QDate& d = report.ReportDate;
    appendJoinedDate(csv.bytes(), {d.month(), d.day(), d.year()}, {2, 2, 4}, sep);
    csv.endLine();
    number = 0;
    for (qint32 i = 0; i < count; ++i) {
        if (!certificationListed(i, table, report))
            continue;
        const EmployeeRecord& r = table[i];
        int year = 0, month = 0, day = 0;
        r.CertificationExpiration.getDate(&year, &month, &day);
        QByteArray& row = csv.bytes();
        appendCsvRowStart(row, ++number, r);
        appendCp1252(row, r.CertificationType);
        row += ", ";
        appendJoinedDate(row, {month, day, year % 100}, {1, 1, 2}, sep);
        csv.endLine();
    }
    if (!csv.commit())
        return {{}, kCertifCsvError};
    return {{text.path(), csv.path()}, {}};
}

bool MakeCertificationReport()
{
    ReportRun run;
    run.showsBusy = false;
    return runReport(writeCertificationReport, run);
}

ReportOutcome writeVacationReport(const ReportRequest& request)
{
    const Settings& settings = request.settings;
    const ReportParameters& report = request.report;
    const int month = report.ReportMonth;
    // A month that names no month has no grid: the text phase fails before it touches a file.
    if (month < 1 || month > 12)
        return {{}, kVacationTextError};
    const QDateTime& now = request.now;
    const int year = reportYearOf(month, now.date());
    const QString stamp = reportStamp(now);
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    const int firstDay = first.dayOfYear();
    const EmployeeTable& table = *request.table;
    const qint32 count = std::min<qint32>(table.NameCount, qint32(table.records.size()));

    ReportFile text(settings.VacationTxtPath);
    if (!text.open())
        return {{}, kVacationTextError};
    text.line(QString(45, u' ') + settings.CompanyName + QStringLiteral(" Monthly Vacation Report for ") +
              monthName(month) + u' ' + numtext::basicInt(year) + QStringLiteral("    as of ") + stamp);
    text.line(u"");
    QString days3 = QString(43, u' ');
    for (int d = 1; d <= days; ++d)
        days3 += u' ' + QString::number(d).leftJustified(2, u' ');
    text.line(days3);
    text.line(u"  #         USER             ID#           ");
    qint64 number = 0;
    for (qint32 i = 0; i < count; ++i) {
        if (!isListedEntry(i, table, report, settings))
            continue;
        QByteArray& row = text.bytes();
        appendCount(row, ++number, 3);
        FormatEmployeeNameCell(row, table, i);
        appendVacationDays(row, table[i], firstDay, days, "  ");
        text.endLine();
    }
    if (!text.commit())
        return {{}, kVacationTextError};

    ReportFile csv(settings.VacationCsvPath);
    if (!csv.open())
        return {{}, kVacationCsvError};
    appendMonthCsvTitle(csv.bytes(), month, year, stamp);
    csv.endLine();
    for (qint32 i = 0; i < count; ++i) {
        if (!isListedEntry(i, table, report, settings))
            continue;
        QByteArray& row = csv.bytes();
        appendCsvRowStart(row, i + 1, table[i]);
        appendVacationDays(row, table[i], firstDay, days, ", ");
        csv.endLine();
    }
    if (!csv.commit())
        return {{}, kVacationCsvError};
    return {{text.path(), csv.path()}, {}};
}

bool MakeVacationReport()
{
    return runMonthReport(writeVacationReport);
}
