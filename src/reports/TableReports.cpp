// The two reports that read the employee table alone: certification expirations and the month's leave letters.
#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

#include <charconv>

namespace {

const QString kCertifTextError = QStringLiteral(" Error opening certification report file to write");
const QString kCertifCsvError = QStringLiteral(" Error opening certification report .CSV file to write");
const QString kVacationTextError = QStringLiteral(" Error opening vacation report file to write");
const QString kVacationCsvError = QStringLiteral(" Error opening vacation report .CSV file to write");

QString joinedDate(int a, int b, int c, int widthA, int widthB, int widthC, const QString& sep)
{
    return QString::number(a).rightJustified(widthA, u'0') + sep + QString::number(b).rightJustified(widthB, u'0') +
           sep + QString::number(c).rightJustified(widthC, u'0');
}

/** A number's digits, zeros before them up to `width`, as the text form's rightJustified gives them. */
void appendPadded(QByteArray& row, int value, int width)
{
    char digits[16];
    const qsizetype length = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
    if (length < width)
        row.append(width - length, '0');
    row.append(digits, length);
}

/** joinedDate written straight into a row's bytes, with the separator already encoded. */
void appendJoinedDate(QByteArray& row, int a, int b, int c, int widthA, int widthB, int widthC, const QByteArray& sep)
{
    appendPadded(row, a, widthA);
    row += sep;
    appendPadded(row, b, widthB);
    row += sep;
    appendPadded(row, c, widthC);
}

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

/** The letters of `days` days from `firstDay` of the year, each followed by the two characters of `sep`. */
void appendLetters(QByteArray& row, const EmployeeRecord& r, int firstDay, int days, const char* sep)
{
    const qsizetype start = row.size();
    row.resize(start + days * 3);
    char* out = row.data() + start;
    for (int d = 0; d < days; ++d) {
        *out++ = vacationLetter(r, firstDay + d);
        *out++ = sep[0];
        *out++ = sep[1];
    }
}

} // namespace

ReportOutcome writeCertificationReport(const ReportRequest& request)
{
    const Settings& settings = request.settings;
    const ReportParameters& report = request.report;
    const QString stamp = reportStamp(request.now);
    const QString sep = dateSeparator();
    QByteArray sepBytes;
    appendCp1252(sepBytes, sep);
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
        // Each row is encoded into the file's bytes piece by piece, as the whole row would be.
        QByteArray& row = text.bytes();
        appendCount(row, ++number, 3);
        appendNameCell(row, r.LastName, r.FirstName, r.EmployeeID);
        appendCp1252(row, r.CertificationType);
        row += ", ";
        appendJoinedDate(row, month, day, year, 1, 1, 1, sepBytes);
        text.endLine();
    }
    if (!text.commit())
        return {{}, kCertifTextError};

    ReportFile csv(settings.CertifCsvPath);
    if (!csv.open())
        return {{}, kCertifCsvError};
    const QDate& d = report.ReportDate;
    csv.line(joinedDate(d.month(), d.day(), d.year(), 2, 2, 4, sep));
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
        appendJoinedDate(row, month, day, year % 100, 1, 1, 2, sepBytes);
        csv.endLine();
    }
    if (!csv.commit())
        return {{}, kCertifCsvError};
    return {{text.path(), csv.path()}, {}};
}

bool MakeCertificationReport()
{
    ReloadNamesFileIfChanged();
    const RecordsBusy busyRecords;
    if (!findSelectedEmployeeAgain(program().report))
        return false;
    const ReportOutcome outcome = writeCertificationReport(currentReportRequest(Clock::now()));
    // The certification report leaves the mouse pointer as it is.
    if (!outcome.written())
        messages().warningBox(outcome.failure);
    return outcome.written();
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
        const EmployeeRecord& r = table[i];
        QByteArray& row = text.bytes();
        appendCount(row, ++number, 3);
        appendNameCell(row, r.LastName, r.FirstName, r.EmployeeID);
        appendLetters(row, r, firstDay, days, "  ");
        text.endLine();
    }
    if (!text.commit())
        return {{}, kVacationTextError};

    ReportFile csv(settings.VacationCsvPath);
    if (!csv.open())
        return {{}, kVacationCsvError};
    csv.line(numtext::basicInt(month) + QStringLiteral(", =Month, ") + numtext::basicInt(year) +
             QStringLiteral(", =Year, as of ") + stamp);
    for (qint32 i = 0; i < count; ++i) {
        if (!isListedEntry(i, table, report, settings))
            continue;
        const EmployeeRecord& r = table[i];
        QByteArray& row = csv.bytes();
        appendCsvRowStart(row, i + 1, r);
        appendLetters(row, r, firstDay, days, ", ");
        csv.endLine();
    }
    if (!csv.commit())
        return {{}, kVacationCsvError};
    return {{text.path(), csv.path()}, {}};
}

bool MakeVacationReport()
{
    return runMonthReport(kVacationTextError, writeVacationReport);
}
