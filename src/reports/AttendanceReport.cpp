// The yearly attendance report of one employee: the leave letters by month and day, the days with a test starred.
#include "reports/AttendanceReport.h"

#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "records/Messages.h"
#include "records/NumberText.h"
#include "records/Program.h"
#include "reports/LogScan.h"
#include "reports/ReportCommon.h"
#include "reports/ReportRequest.h"
#include "reports/ReportWriters.h"

#include <bitset>

namespace {

const QString kLogError = QStringLiteral(" Error opening Log file to read");
const QString kTextError = QStringLiteral(" Error opening report file to write");
const QString kCsvError = QStringLiteral(" Error opening report .CSV file to write");

AttendanceYearPrompt& yearPrompt()
{
    static AttendanceYearPrompt prompt;
    return prompt;
}

/** The employee's names and ID as the log writes them, and the year whose tested days are sought. */
struct Wanted {
    QByteArray last, first, id;
    int year = 0;
};

/** The days of the year (by day number) on which the log holds a test of the employee. */
using TestedDays = std::bitset<367>;

/** Marks the day of `line` when it records a test of the employee in the wanted year. */
void markLine(QByteArrayView line, const Wanted& w, LogDateCache& dates, TestedDays& days)
{
    // Compared exactly, with regard to case; a communication failure marks its day like any test. The last name
    // alone passes over the many lines of other people.
    const LogLineCut head = cutLogLine(line, 1);
    if (!head.closed || head.field(0) != QByteArrayView(w.last))
        return;
    const LogLineCut cut = cutLogLine(head.rest, 3);
    if (cut.count < 3 || cut.field(0) != QByteArrayView(w.first) || cut.field(1) != QByteArrayView(w.id))
        return;
    const QDate date = dates.dateOf(cut.field(2));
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
    w.year = year;
    TestedDays tested;
    LogDateCache dates;
    const bool read = readLog(logPath, LineEnds::LfOnly, [&](QByteArrayView line) {
        markLine(line, w, dates, tested);
        return true;
    });
    if (!read)
        return false;
    for (int day = 1; day < int(tested.size()); ++day)
        if (tested.test(size_t(day)) && day <= copy.size())
            copy[day - 1] = '*';
    return true;
}

/**
 * The twelve month rows of the grid: the month with two digits and two blanks when `numbered`, then the letter of
 * each day of the month in `year` from the work copy, followed by `sep`.
 */
void writeMonthRows(ReportFile& file, int year, const QByteArray& copy, bool numbered, QByteArrayView sep)
{
    int k = 0; // the days of the year before the month's first
    for (int m = 1; m <= 12; ++m) {
        QByteArray& row = file.bytes();
        if (numbered) {
            appendZeroPadded(row, m, 2);
            row += "  ";
        }
        const int length = QDate(year, m, 1).daysInMonth();
        appendDayCells(row, copy.constData() + k, 1, length, sep);
        k += length;
        file.endLine();
    }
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
    const bool textWritten = writeReportFile(text, [&](ReportFile& file) {
        file.line(QString(28, u' ') + QStringLiteral("Leave Status in ") + QString::number(year) +
                  QStringLiteral(" for ") + person.FirstName + u' ' + person.LastName + QStringLiteral(" ID# ") +
                  person.EmployeeID);
        file.line(u"   * = Tested, A = Available, S = Sick, P = Personal Day, T = Training, X = Terminated");
        file.line(u"");
        file.line(QString(42, u' ') + QStringLiteral("Day of Month"));
        QString days = QStringLiteral("Mo");
        for (int d = 1; d <= 31; ++d)
            days += u' ' + QString::number(d).rightJustified(2, u'0');
        file.line(days);
        file.line(QString(96, u'-'));
        writeMonthRows(file, year, copy, true, "  ");
    });
    if (!textWritten)
        return {{}, kTextError};

    ReportFile csv(settings.AttendCsvPath);
    const bool csvWritten = writeReportFile(csv, [&](ReportFile& file) {
        file.line(person.FirstName);
        writeMonthRows(file, year, copy, false, " ,");
    });
    if (!csvWritten)
        return {{}, kCsvError};
    return {{text.path(), csv.path()}, {}};
}

ReportOutcome MakeAttendanceReport()
{
    ReportParameters& report = program().report;
    report.ReportMonth = 0;
    const QDate today = Clock::today();
    const AttendanceYearPrompt& prompt = yearPrompt();
    const YearAnswer answer = readYearAnswer(prompt ? prompt(defaultYearText(today)) : std::nullopt);
    if (answer.outOfRange)
        messages().warningBox(kYearRangeMessage);
    if (answer.year == 0)
        return {};
    // The table may have been read again while the prompt was open: the employee is found again, or the
    // report is cancelled rather than written for someone else.
    if (report.SelectedEmployeeIndex < 0)
        return {};
    ReportRun run;
    run.year = answer.year;
    return runReport(
        [&report, &today](const ReportRequest& request) {
            // From here on the caller shows the text file, whatever the run comes to.
            report.ReportMonth = static_cast<qint16>(today.month());
            return writeAttendanceReport(request);
        },
        run);
}
