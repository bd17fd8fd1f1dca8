/*
 * Building blocks shared by the report writers: fixed-width name cells and number fields appended
 * to byte rows, list and work-group matching, result letters from log verdict codes, date and
 * month texts, and the common run of a report. The row helpers append Windows-1252 bytes to a
 * QByteArray the caller owns. runReport reloads the names file, holds the records busy, finds the
 * chosen employee again, shows the busy pointer, builds a ReportRequest from the program's state
 * and calls the writer. runMonthReport adds the previous-year warning before that writer.
 */
#include "reports/ReportCommon.h"

#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "records/ReportParameters.h"
#include "records/RequiredStraps.h"
#include "records/Settings.h"
#include "reports/ReportRequest.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr qsizetype kNameRoom = 34; // the cell's 39 characters less its four fixed blanks and the comma
constexpr qsizetype kIdRoom = 17;
constexpr qsizetype kFirstNameRoom = 9;
static_assert(kNameRoom + 5 == kNameCellWidth);

/** How much of each part the name cell keeps. */
struct NameCellCut {
    qsizetype last, first, id;
};

// Cuts in order: the ID to 17, then either the first name takes what the last name and ID leave,
// or both names are cut, or only the last name is. Example: last 20, first 12, ID 20 gives ID 17,
// first 9 and last min(20, 34 − 9 − 17) = 8, a total of 34. Example: last 5, first 30, ID 10 gives
// first 34 − 5 − 10 = 19.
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

/** The decimal digits of `value`, `pad` before them up to `width`. */
void appendNumber(QByteArray& row, qint64 value, int width, char pad)
{
    char digits[24];
    // to_chars writes at most 20 characters for a qint64, so 24 are enough. The minus sign counts
    // in the length, so a negative value is padded before its sign.
    const qsizetype length = std::to_chars(digits, digits + sizeof digits, value).ptr - digits;
    if (length < width)
        row.append(width - length, pad);
    row.append(digits, length);
}

} // namespace

char* FormatNameCell(char* out, QByteArrayView last, QByteArrayView first, QByteArrayView id)
{
    const NameCellCut cut = cutNameCell(last.size(), first.size(), id.size());
    const auto put = [&out](QByteArrayView bytes, qsizetype n) {
        if (n > 0)
            std::memcpy(out, bytes.data(), size_t(n));
        out += n;
    };
    *out++ = ' ';
    put(last, cut.last);
    *out++ = ',';
    *out++ = ' ';
    put(first, cut.first);
    // The cell is 1 + last + 2 + first + gap + ID + 1 = 39 bytes, so gap = 35 − the three parts.
    // Because the cut parts sum to at most 34, the gap is at least one blank. Example: parts of 5,
    // 4 and 6 give a gap of 20.
    const qsizetype gap = kNameRoom + 1 - cut.first - cut.last - cut.id;
    std::memset(out, ' ', size_t(gap));
    out += gap;
    put(id, cut.id);
    *out++ = ' ';
    return out;
}

void FormatEmployeeNameCell(QByteArray& row, const EmployeeTable& table, qint32 i)
{
    // The entry's texts as the file's bytes, a byte for each character, so that they are cut as the log's are.
    QByteArray parts;
    qsizetype lastEnd = 0;
    qsizetype firstEnd = 0;
    // An index outside the valid records leaves all three views empty, which gives a cell of
    // blanks and its comma.
    if (i >= 0 && i < table.NameCount && static_cast<size_t>(i) < table.records.size()) {
        const EmployeeRecord& r = table[i];
        parts.reserve(r.LastName.size() + r.FirstName.size() + r.EmployeeID.size());
        cp1252::encodeAppend(r.LastName, parts);
        lastEnd = parts.size();
        cp1252::encodeAppend(r.FirstName, parts);
        firstEnd = parts.size();
        cp1252::encodeAppend(r.EmployeeID, parts);
    }
    const QByteArrayView bytes(parts);
    const qsizetype at = row.size();
    // The row grows first, and FormatNameCell writes straight into the 39 new bytes.
    row.resize(at + kNameCellWidth);
    FormatNameCell(row.data() + at, bytes.first(lastEnd), bytes.sliced(lastEnd, firstEnd - lastEnd),
                   bytes.sliced(firstEnd));
}

void appendCount(QByteArray& row, qint64 count, int width)
{
    appendNumber(row, count, width, ' ');
    row += ' ';
}

void appendRowNumber(QByteArray& row, qint64 number)
{
    // A non-negative number gets a blank where a negative one has its minus sign, so " 5" and "-5"
    // are equally wide.
    if (number >= 0)
        row += ' ';
    appendNumber(row, number, 0, ' ');
}

void appendCsvRowStart(QByteArray& row, qint64 number, const EmployeeRecord& r)
{
    appendRowNumber(row, number);
    row += ", ";
    cp1252::encodeAppend(r.FullName, row);
    row += ", ";
    cp1252::encodeAppend(r.EmployeeID, row);
    row += ", ";
}

void appendMonthCsvTitle(QByteArray& row, int month, int year, const QString& stamp)
{
    appendRowNumber(row, month);
    row += ", =Month, ";
    appendRowNumber(row, year);
    row += ", =Year, as of ";
    cp1252::encodeAppend(stamp, row);
}

void appendZeroPadded(QByteArray& row, qint64 value, int width)
{
    appendNumber(row, value, width, '0');
}

void appendJoinedDate(QByteArray& row, const int (&numbers)[3], const int (&widths)[3], QByteArrayView sep)
{
    for (int k = 0; k < 3; ++k) {
        if (k > 0)
            row += sep;
        appendZeroPadded(row, numbers[k], widths[k]);
    }
}

void appendDayCells(QByteArray& row, const char* cells, int width, int days, QByteArrayView sep)
{
    // Each day takes width plus separator bytes, the last one included. The row is resized once
    // and then filled by memcpy, so cells must hold days × width bytes.
    const qsizetype step = width + sep.size();
    const qsizetype start = row.size();
    row.resize(start + days * step);
    char* out = row.data() + start;
    for (int d = 0; d < days; ++d, cells += width, out += step) {
        std::memcpy(out, cells, size_t(width));
        std::memcpy(out + width, sep.data(), size_t(sep.size()));
    }
}

qint16 FindInList(QStringView list, QStringView text)
{
    const QStringView wanted = trimBlanks(text);
    QStringView remaining = list;
    int position = 0;
    while (!remaining.isEmpty()) {
        ++position;
        remaining = trimBlanks(remaining);
        // The separator is looked for anew in what remains: a ';' if any is left, otherwise a ','.
        // Example: "a;b,c" gives the items a, b and c.
        qsizetype sep = remaining.indexOf(u';');
        if (sep < 0)
            sep = remaining.indexOf(u',');
        QStringView item;
        // A separator at position 0 makes the whole rest one item and ends the scan; positions
        // beyond the qint16 range are clamped.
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
    // Without a filter, every group but IgnoreWorkGroup passes, the empty group of an ID without
    // '-' included. With a filter, only the named groups pass.
    if (report.WorkGroupFilter.isEmpty())
        return group != QStringView(settings.IgnoreWorkGroup);
    return FindInList(report.WorkGroupFilter, group) >= 1;
}

char ResultCode(QByteArrayView verdictCode, char strap)
{
    // Example: for strap 'W', " Whi " trims to "Whi" and gives 'H'; "Lok" for strap 'W' gives 0.
    const QByteArrayView code = trimBlanks(verdictCode);
    if (code.size() != 3 || code[0] != strap)
        return 0;
    if (code[1] == 'o' && code[2] == 'k')
        return 'g';
    if (code[1] == 'h' && code[2] == 'i')
        return 'H';
    if (code[1] == 'l' && code[2] == 'o')
        return 'L';
    return 0;
}

void dropUnneededHighs(char* wlr, qint16 wristEnable, qint16 footEnable)
{
    // wlr[0] is the wrist letter and wlr[1] and wlr[2] are the heels. Letters other than 'H' are
    // never changed here.
    const RequiredStraps straps = requiredStraps(wristEnable, footEnable);
    if (straps == RequiredStraps::HeelsOnly && wlr[0] == 'H')
        wlr[0] = '-';
    if (straps == RequiredStraps::WristOnly) {
        for (int k = 1; k < 3; ++k)
            if (wlr[k] == 'H')
                wlr[k] = '-';
    }
}

void overlayLeaveLetter(char* wlr, char leave)
{
    if (isLeaveLetter(leave))
        wlr[0] = wlr[1] = wlr[2] = leave;
}

QString reportStamp(const QDateTime& at)
{
    return FormatShortDate(at.date()) + u' ' + at.time().toString(QStringLiteral("HH:mm:ss"));
}

QString formatLongDate(const QDate& date)
{
    return QLocale().toString(date, QLocale::LongFormat);
}

QString dateSeparator()
{
    // Takes the first non-letter of the short format, as '/' of "M/d/yyyy"; a format without one
    // gives "/".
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
    // Example: asking for month 11 while today is in month 3 of year Y gives Y − 1 and sets
    // laterMonth; the current month itself counts as this year.
    const bool later = month > today.month();
    if (laterMonth)
        *laterMonth = later;
    return later ? today.year() - 1 : today.year();
}

std::optional<MonthOfReport> monthOfReport(const ReportRequest& request)
{
    const int month = request.report.ReportMonth;
    if (month < 1 || month > 12)
        return std::nullopt;
    MonthOfReport m;
    m.first = QDate(reportYearOf(month, request.now.date()), month, 1);
    m.month = month;
    m.year = m.first.year();
    m.days = m.first.daysInMonth();
    const EmployeeTable& table = *request.table;
    // Limited like the name index, to the records both counted and present.
    m.entries = std::min<qint32>(table.NameCount, qint32(table.records.size()));
    m.stamp = reportStamp(request.now);
    return m;
}

const QString kPreviousYearMessage =
    QStringLiteral("The month specified is greater than this month, so will use the previous year data.");

bool findSelectedEmployeeAgain(ReportParameters& report, const EmployeeTable& table)
{
    if (report.SelectedEmployeeIndex < 0)
        return true;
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
    // The old index is kept while it still holds the same person. Otherwise it is cleared, so a
    // false return leaves -1, and the first match in table order is taken.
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

ReportOutcome runReport(const std::function<ReportOutcome(const ReportRequest&)>& write, const ReportRun& run)
{
    // The reload and busyRecords come before the employee is found again, so the index is checked
    // against the table the writer reads; busyRecords holds until the call returns.
    ReloadNamesFileIfChanged();
    const RecordsBusy busyRecords;
    if (run.findsEmployee && !findSelectedEmployeeAgain(program().report, program().table))
        return {};
    std::optional<BusyPointer> busy;
    if (run.showsBusy)
        busy.emplace();
    // The moment is taken after the pointer shows, unless run.now was given.
    ReportRequest request = currentReportRequest(run.now.isValid() ? run.now : Clock::now());
    request.year = run.year;
    ReportOutcome outcome = write(request);
    if (outcome.written())
        return outcome;
    // The hourglass goes before the message box shows.
    busy.reset();
    messages().warningBox(outcome.failure);
    return outcome;
}

ReportOutcome runMonthReport(ReportOutcome (*write)(const ReportRequest&))
{
    return runReport([write](const ReportRequest& request) {
        const int month = request.report.ReportMonth;
        bool laterMonth = false;
        // Called only for laterMonth; the year itself is worked out again from the request by the
        // writer's own code.
        reportYearOf(month, request.now.date(), &laterMonth);
        // A month that names no month fails in the writer, without this box.
        if (month >= 1 && month <= 12 && laterMonth)
            messages().warningBox(kPreviousYearMessage);
        return write(request);
    });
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
