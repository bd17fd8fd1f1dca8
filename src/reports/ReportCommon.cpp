#include "reports/ReportCommon.h"

#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "records/ReportParameters.h"
#include "records/Settings.h"
#include "reports/ReportRequest.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

constexpr qsizetype kNameRoom = 34; // the cell's 39 characters less its four fixed blanks and the comma
constexpr qsizetype kIdRoom = 17;
constexpr qsizetype kFirstNameRoom = 9;

} // namespace

namespace {

/** How much of each part the name cell keeps. */
struct NameCellCut {
    qsizetype last, first, id;
};

NameCellCut cutNameCell(qsizetype last, qsizetype first, qsizetype id)
{
    if (last + first + id > kNameRoom) {
        id = std::min(id, kIdRoom);
        if (last + first + id > kNameRoom) {
            if (first > kFirstNameRoom && last <= kFirstNameRoom) {
                first = kNameRoom - last - id;
            } else if (first > kFirstNameRoom) {
                first = kFirstNameRoom;
                last = std::min(last, kNameRoom - kFirstNameRoom - id);
            } else {
                last = kNameRoom - first - id;
            }
        }
    }
    return {last, first, id};
}

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

char* putAscii(char* out, QStringView text)
{
    for (const QChar c : text)
        *out++ = static_cast<char>(c.unicode());
    return out;
}

} // namespace

QString FormatNameCell(QStringView last, QStringView first, QStringView id)
{
    const NameCellCut cut = cutNameCell(last.size(), first.size(), id.size());
    last = last.first(cut.last);
    first = first.first(cut.first);
    id = id.first(cut.id);
    QString cell;
    cell.reserve(39);
    cell += u' ';
    cell += last;
    cell += QStringLiteral(", ");
    cell += first;
    cell += QString(kNameRoom + 1 - first.size() - last.size() - id.size(), u' ');
    cell += id;
    cell += u' ';
    return cell;
}

void appendNameCell(QByteArray& row, QStringView last, QStringView first, QStringView id)
{
    if (!isAscii(last) || !isAscii(first) || !isAscii(id)) {
        appendCp1252(row, FormatNameCell(last, first, id));
        return;
    }
    // ASCII is its own Windows-1252 form, one byte a character: the cell is written in place.
    const NameCellCut cut = cutNameCell(last.size(), first.size(), id.size());
    const qsizetype start = row.size();
    row.resize(start + kNameRoom + 5);
    char* out = row.data() + start;
    *out++ = ' ';
    out = putAscii(out, last.first(cut.last));
    *out++ = ',';
    *out++ = ' ';
    out = putAscii(out, first.first(cut.first));
    const qsizetype blanks = kNameRoom + 1 - cut.first - cut.last - cut.id;
    std::memset(out, ' ', size_t(blanks));
    out = putAscii(out + blanks, id.first(cut.id));
    *out = ' ';
}

void appendCount(QByteArray& row, qint64 count, int width)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, count).ptr;
    const qsizetype length = end - digits;
    if (length < width)
        row.append(width - length, ' ');
    row.append(digits, length);
    row += ' ';
}

QString FormatEmployeeNameCell(qint32 i)
{
    const EmployeeTable& table = program().table;
    if (i < 0 || i >= table.NameCount || static_cast<size_t>(i) >= table.records.size())
        return FormatNameCell({}, {}, {});
    const EmployeeRecord& r = table[i];
    return FormatNameCell(r.LastName, r.FirstName, r.EmployeeID);
}

qint16 FindInList(QStringView list, QStringView text)
{
    const QStringView wanted = trimBlanks(text);
    QStringView remaining = list;
    int position = 0;
    while (!remaining.isEmpty()) {
        ++position;
        remaining = trimBlanks(remaining);
        qsizetype sep = remaining.indexOf(u';');
        if (sep < 0)
            sep = remaining.indexOf(u',');
        QStringView item;
        if (sep <= 0) {
            item = remaining;
            remaining = {};
        } else {
            item = remaining.first(sep);
            remaining = remaining.sliced(sep + 1);
        }
        if (trimBlanks(item) == wanted)
            return static_cast<qint16>(std::min(position, int(std::numeric_limits<qint16>::max())));
    }
    return 0;
}

QStringView workGroupOf(QStringView employeeID)
{
    const qsizetype dash = employeeID.indexOf(u'-');
    return dash <= 0 ? QStringView() : employeeID.first(dash);
}

bool passesWorkGroupTest(QStringView filter, QStringView group)
{
    return filter.isEmpty() || FindInList(filter, group) >= 1;
}

bool isListedEntry(qint32 i, const EmployeeTable& table, const ReportParameters& report, const Settings& settings)
{
    if (report.SelectedEmployeeIndex >= 0 && i != report.SelectedEmployeeIndex)
        return false;
    if (i < 0 || i >= table.NameCount || static_cast<size_t>(i) >= table.records.size())
        return false;
    const QStringView group = workGroupOf(table[i].EmployeeID);
    if (report.WorkGroupFilter.isEmpty())
        return group != QStringView(settings.IgnoreWorkGroup);
    return FindInList(report.WorkGroupFilter, group) >= 1;
}

QChar ResultCode(QStringView verdictCode)
{
    const QStringView code = trimBlanks(verdictCode);
    if (code == u"Wok" || code == u"Lok" || code == u"Rok")
        return u'g';
    if (code == u"Whi" || code == u"Lhi" || code == u"Rhi")
        return u'H';
    if (code == u"Wlo" || code == u"Llo" || code == u"Rlo")
        return u'L';
    if (code == u"ComFail")
        return u'*';
    return {};
}

QString reportStamp(const QDateTime& at)
{
    return FormatShortDate(at.date()) + u' ' + at.time().toString(QStringLiteral("HH:mm:ss"));
}

QString formatLongDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString formatCount(qint64 count, int width)
{
    return QString::number(count).rightJustified(width, u' ') + u' ';
}

QString formatRowNumber(qint64 number)
{
    return numtext::basicInt(number);
}

QString dateSeparator()
{
    const QString format = QLocale().dateFormat(QLocale::ShortFormat);
    for (const QChar c : format)
        if (!c.isLetter())
            return QString(c);
    return QStringLiteral("/");
}

QString monthName(int month)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    return month >= 1 && month <= 12 ? QString::fromLatin1(names[month - 1]) : QString();
}

int reportYearOf(int month, const QDate& today, bool* laterMonth)
{
    const bool later = month > today.month();
    if (laterMonth)
        *laterMonth = later;
    return later ? today.year() - 1 : today.year();
}

const QString kPreviousYearMessage =
    QStringLiteral("The month specified is greater than this month, so will use the previous year data.");

bool findSelectedEmployeeAgain(ReportParameters& report)
{
    if (report.SelectedEmployeeIndex < 0)
        return true;
    const EmployeeTable& table = program().table;
    const qint32 i = report.SelectedEmployeeIndex;
    const bool valid = i < table.NameCount && static_cast<size_t>(i) < table.records.size();
    // A caller that named the employee by index alone keeps that index.
    if (report.SelectedEmployeeName.trimmed().isEmpty() && report.SelectedEmployeeID.isEmpty())
        return valid;
    // Without an ID (a caller that knows the name only) the name alone identifies.
    const auto same = [&report](const EmployeeRecord& r) {
        return r.FullName == report.SelectedEmployeeName &&
               (report.SelectedEmployeeID.isEmpty() || r.EmployeeID == report.SelectedEmployeeID);
    };
    if (valid && same(table[i]))
        return true;
    report.SelectedEmployeeIndex = -1;
    for (qint32 k = 0; k < table.NameCount && static_cast<size_t>(k) < table.records.size(); ++k) {
        if (same(table[k])) {
            report.SelectedEmployeeIndex = k;
            return true;
        }
    }
    return false;
}

bool reportFailure(BusyPointer& busy, const QString& message)
{
    busy.restore();
    messages().warningBox(message);
    return false;
}

void appendCsvRowStart(QByteArray& row, qint64 number, const EmployeeRecord& r)
{
    // formatRowNumber's form: one leading blank before a number that is not negative.
    char digits[32];
    char* end = digits;
    if (number >= 0)
        *end++ = ' ';
    end = std::to_chars(end, digits + sizeof digits - 2, number).ptr;
    *end++ = ',';
    *end++ = ' ';
    row.append(digits, end - digits);
    appendCp1252(row, r.FullName);
    row.append(", ", 2);
    appendCp1252(row, r.EmployeeID);
    row.append(", ", 2);
}

bool finishReport(BusyPointer& busy, const ReportOutcome& outcome)
{
    return outcome.written() || reportFailure(busy, outcome.failure);
}

bool runMonthReport(const QString& textError, ReportOutcome (*write)(const ReportRequest&))
{
    ReloadNamesFileIfChanged();
    const RecordsBusy busyRecords;
    if (!findSelectedEmployeeAgain(program().report))
        return false;
    BusyPointer busy;
    const int month = program().report.ReportMonth;
    if (month < 1 || month > 12)
        return reportFailure(busy, textError);
    const QDateTime now = Clock::now();
    bool laterMonth = false;
    reportYearOf(month, now.date(), &laterMonth);
    if (laterMonth)
        messages().warningBox(kPreviousYearMessage);
    return finishReport(busy, write(currentReportRequest(now)));
}

ReportRequest currentReportRequest(const QDateTime& now)
{
    const Program& p = program();
    ReportRequest request;
    request.table = &p.table;
    request.settings = p.settings;
    request.report = p.report;
    request.now = now;
    return request;
}
