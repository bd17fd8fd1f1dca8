// The yearly attendance report of one employee: the leave letters by month and day, the days with a test starred.
#include "reports/AttendanceReport.h"

#include "platform/BusyPointer.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/DateText.h"
#include "records/Messages.h"
#include "records/NamesFile.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

#include <bitset>
#include <cstring>

namespace {

const QString kLogError = QStringLiteral(" Error opening Log file to read");
const QString kTextError = QStringLiteral(" Error opening report file to write");
const QString kCsvError = QStringLiteral(" Error opening report .CSV file to write");

AttendanceYearPrompt& yearPrompt()
{
    static AttendanceYearPrompt prompt;
    return prompt;
}

/** The next comma-separated field of `rest`, blanks dropped; false when the line has no more fields. */
bool nextField(QByteArrayView& rest, QByteArrayView& field, bool& more)
{
    if (!more)
        return false;
    if (rest.isEmpty()) {
        field = {};
        more = false;
        return true;
    }
    const char* comma = static_cast<const char*>(std::memchr(rest.data(), ',', size_t(rest.size())));
    if (comma) {
        field = trimBlankBytes(QByteArrayView(rest.data(), comma - rest.data()));
        rest = rest.sliced(comma - rest.data() + 1);
    } else {
        field = trimBlankBytes(rest);
        more = false;
    }
    return true;
}

/**
 * Whether the first field of `line`, blanks dropped, is `last`, which has no blanks at its ends: compared in place,
 * so that the many lines of other people cost a few bytes' compare. `rest` is then the line after its comma.
 */
bool firstFieldIs(QByteArrayView line, QByteArrayView last, QByteArrayView& rest)
{
    qsizetype p = 0;
    while (p < line.size() && line[p] == ' ')
        ++p;
    if (line.size() - p < last.size() || std::memcmp(line.data() + p, last.data(), size_t(last.size())) != 0)
        return false;
    p += last.size();
    while (p < line.size() && line[p] == ' ')
        ++p;
    // A line of one field has none of the fields that follow.
    if (p == line.size() || line[p] != ',')
        return false;
    rest = line.sliced(p + 1);
    return true;
}

/** The employee's names and ID as the log writes them, and the year whose tested days are sought. */
struct Wanted {
    QByteArray last, first, id;
    bool plainLast = true; // the last name has no blanks at its ends, so the first field is compared in place
    int year = 0;
};

/** The days of the year (by day number) on which the log holds a test of the employee. */
using TestedDays = std::bitset<367>;

/** Marks the day of `line` when it records a test of the employee in the wanted year. */
void markLine(QByteArrayView line, const Wanted& w, LogDateCache& dates, TestedDays& days)
{
    QByteArrayView rest = line, field;
    bool more = true;
    // Compared exactly, with regard to case; a communication failure marks its day like any test.
    if (w.plainLast ? !firstFieldIs(line, w.last, rest)
                    : !nextField(rest, field, more) || field != QByteArrayView(w.last))
        return;
    if (!nextField(rest, field, more) || field != QByteArrayView(w.first))
        return;
    if (!nextField(rest, field, more) || field != QByteArrayView(w.id))
        return;
    if (!nextField(rest, field, more))
        return;
    const QDate date = dates.dateOf(field);
    if (date.isValid() && date.year() == w.year)
        days.set(size_t(date.dayOfYear()));
}

/** Stars the days of `year` on which the log holds a test of the employee; false when the log cannot be read. */
bool markTestedDays(const QString& logPath, const EmployeeRecord& person, int year, QByteArray& copy)
{
    Wanted w;
    w.last = cp1252::encode(person.LastName);
    w.first = cp1252::encode(person.FirstName);
    w.id = cp1252::encode(person.EmployeeID);
    w.plainLast = QByteArrayView(w.last) == trimBlankBytes(w.last);
    w.year = year;
    TestedDays tested;
    LogDateCache dates;
    const LogPass pass = readLog(logPath, LineEnds::LfOnly, [&](QByteArrayView line) {
        markLine(line, w, dates, tested);
        return true;
    });
    if (pass == LogPass::Failed)
        return false;
    for (int day = 1; day < int(tested.size()); ++day)
        if (tested.test(size_t(day)) && day <= copy.size())
            copy[day - 1] = '*';
    return true;
}

} // namespace

const QString kYearRangeMessage = QStringLiteral("The year must be a number from 1 to 9999.");

void setAttendanceYearPrompt(AttendanceYearPrompt prompt)
{
    yearPrompt() = std::move(prompt);
}

QString defaultYearText(const QDate& today)
{
    return numtext::basicInt(today.year());
}

YearAnswer readYearAnswer(const std::optional<QString>& answer)
{
    YearAnswer out;
    if (!answer)
        return out;
    bool found = false;
    const double value = numtext::roundHalfEven(numtext::leadingNumber(*answer, &found));
    if (!found || value == 0)
        return out;
    if (!(value >= 1 && value <= 9999)) {
        out.outOfRange = true;
        return out;
    }
    out.year = static_cast<qint16>(value);
    return out;
}

ReportOutcome writeAttendanceReport(const ReportRequest& request)
{
    const Settings& settings = request.settings;
    const int year = request.year;
    const qint32 i = request.report.SelectedEmployeeIndex;
    const EmployeeTable& table = *request.table;
    if (i < 0 || i >= table.NameCount || static_cast<size_t>(i) >= table.records.size())
        return {{}, kTextError};
    const EmployeeRecord& person = table[i];
    QByteArray copy = person.Attendance;
    if (copy.size() < kAttendanceLength)
        copy.append(QByteArray(kAttendanceLength - copy.size(), 'A'));
    if (!markTestedDays(settings.LogPath, person, year, copy))
        return {{}, kLogError};

    ReportFile text(settings.AttendTxtPath);
    if (!text.open())
        return {{}, kTextError};
    text.line(QString(28, u' ') + QStringLiteral("Leave Status in ") + QString::number(year) + QStringLiteral(" for ") +
              person.FirstName + u' ' + person.LastName + QStringLiteral(" ID# ") + person.EmployeeID);
    text.line(u"   * = Tested, A = Available, S = Sick, P = Personal Day, T = Training, X = Terminated");
    text.line(u"");
    text.line(QString(42, u' ') + QStringLiteral("Day of Month"));
    QString days = QStringLiteral("Mo");
    for (int d = 1; d <= 31; ++d)
        days += u' ' + QString::number(d).rightJustified(2, u'0');
    text.line(days);
    text.line(QString(96, u'-'));
    int k = 0;
    for (int m = 1; m <= 12; ++m) {
        QByteArray& row = text.bytes();
        row += QByteArray::number(m).rightJustified(2, '0');
        row += "  ";
        const int length = QDate(year, m, 1).daysInMonth();
        for (int d = 0; d < length; ++d) {
            row += copy[k + d];
            row += "  ";
        }
        k += length;
        text.endLine();
    }
    if (!text.commit())
        return {{}, kTextError};

    ReportFile csv(settings.AttendCsvPath);
    if (!csv.open())
        return {{}, kCsvError};
    csv.line(person.FirstName);
    k = 0;
    for (int m = 1; m <= 12; ++m) {
        QByteArray& row = csv.bytes();
        const int length = QDate(year, m, 1).daysInMonth();
        for (int d = 0; d < length; ++d) {
            row += copy[k + d];
            row += " ,";
        }
        k += length;
        csv.endLine();
    }
    if (!csv.commit())
        return {{}, kCsvError};
    return {{text.path(), csv.path()}, {}};
}

bool MakeAttendanceReport()
{
    ReportParameters& report = program().report;
    report.ReportMonth = 0;
    const QDate today = Clock::today();
    const AttendanceYearPrompt& prompt = yearPrompt();
    const YearAnswer answer = readYearAnswer(prompt ? prompt(defaultYearText(today)) : std::nullopt);
    if (answer.outOfRange)
        messages().warningBox(kYearRangeMessage);
    if (answer.year == 0)
        return false;
    // The table may have been read again while the prompt was open: the employee is found again, or the
    // report is cancelled rather than written for someone else. From here the table stays as it is read.
    ReloadNamesFileIfChanged();
    const RecordsBusy busyRecords;
    if (report.SelectedEmployeeIndex < 0 || !findSelectedEmployeeAgain(report))
        return false;
    report.ReportMonth = static_cast<qint16>(today.month());
    BusyPointer busy;
    ReportRequest request = currentReportRequest(Clock::now());
    request.year = answer.year;
    return finishReport(busy, writeAttendanceReport(request));
}
