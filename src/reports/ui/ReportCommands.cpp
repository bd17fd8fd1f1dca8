/*
 * Runs the Reports menu commands: each reads the names file again when it changed, asks its
 * prompts through small helpers that write straight into the shared report parameters, calls its
 * report writer and hands the written text file to the viewer, or prints it for Print Monthly. The
 * parameters are the only channel between prompts, picker and writers, so a command clears or
 * resets the fields it depends on before asking, and turns the " " answers of the picker and the
 * work group box into the empty string. The first empty or invalid answer ends the command.
 */
#include "reports/ui/ReportCommands.h"

#include "platform/Clock.h"
#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/DateText.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "reports/PromptAnswers.h"
#include "reports/ReportWriters.h"
#include "reports/ui/DialogForm.h"
#include "reports/ui/DispForm.h"
#include "reports/ui/IndividualEmployeeSelectionForm.h"

#include <QPointer>

#include <limits>

namespace {

// The one set of report parameters that every prompt and writer here shares.
ReportParameters& report()
{
    return program().report;
}

/** The answer of an input box; Cancel and an emptied field both give "". */
QString ask(const QString& prompt, const QString& caption, const QString& defaultText)
{
    return Dialogs::input(prompt, caption, defaultText).value_or(QString());
}

QDate askDate(const QString& prompt)
{
    // The box opens with today's short date; promptDateAnswer reads the typed text, and text that
    // is not a date is reported in a box and comes back as a null date, which callers treat like
    // Cancel.
    const QString answer = ask(prompt, QStringLiteral("Date"), FormatShortDate(Clock::today()));
    if (answer.isEmpty())
        return {};
    const QDate date = promptDateAnswer(answer);
    if (!date.isValid())
        Dialogs::message(QStringLiteral("Illegal date"));
    return date;
}

/** " " (the picker's "all") becomes "", which the writers read as all employees. */
void allEmployeesAsEmpty()
{
    if (report().SelectedEmployeeName == QLatin1String(" "))
        report().SelectedEmployeeName.clear();
}

/** The work group, then the picker when no group was given; false when either was cancelled. */
bool groupOrEmployee(QWidget* parent)
{
    // The box opens with " ": OK on that default means all employees and leads on to the picker,
    // Cancel or an emptied field ends the command, and any other text is the group.
    GetWorkGroup();
    ReportParameters& r = report();
    if (r.WorkGroupFilter.isEmpty())
        return false;
    if (r.WorkGroupFilter == QLatin1String(" "))
        r.WorkGroupFilter.clear();
    // Reset before the picker so an index left by an earlier report is not taken for this one.
    r.SelectedEmployeeIndex = -1;
    if (r.WorkGroupFilter.isEmpty()) {
        GetIndividualName(parent);
        if (r.SelectedEmployeeName.isEmpty())
            return false;
        allEmployeesAsEmpty();
    } else {
        // A group's report covers the group, whoever was picked for an earlier report.
        r.SelectedEmployeeName.clear();
    }
    return true;
}

/** The month, then the group or the employee. */
bool monthlyPrompts(QWidget* parent)
{
    GetReportMonth();
    // The group and picker are asked only when a month was accepted.
    return report().ReportMonth != 0 && groupOrEmployee(parent);
}

QString dailyHeader()
{
    // The log column header followed by one empty line.
    return logColumnHeader() + QStringLiteral("\r\n");
}

void showFile(const QString& path, const QString& caption, const QString& header, const QString& batch,
              bool landscape = false)
{
    // Reports are shown at font step 0; only the whole log is shown larger.
    ShowReportFile(path, caption, header, batch, 0, landscape);
}

} // namespace

QString logColumnHeader()
{
    return QStringLiteral("LastName, FirstName, ID#, Date, Time, WristStat, LeftStat, RightStat, WristMegs, LeftMegs, "
                          "RightMegs\r\n"
                          "          Stat key: ok=in range, hi=resistance too high, lo=resistance too low, -=not "
                          "used\r\n");
}

QString datedCaption(const QString& title)
{
    const QDateTime now = Clock::now();
    // The time of day is in 24-hour form, for example 14:05:09.
    return title + program().settings.CompanyName + QStringLiteral(" as of ") + FormatShortDate(now.date()) + u' ' +
           now.time().toString(QStringLiteral("HH:mm:ss"));
}

void GetIndividualName(QWidget* parent)
{
    // The QPointer becomes null if the picker is destroyed during exec(), for instance with its
    // parent, and deleting null does nothing.
    QPointer<IndividualEmployeeSelectionForm> picker = new IndividualEmployeeSelectionForm(parent);
    picker->exec();
    delete picker;
}

void GetReportDate()
{
    // Cleared first, so that while the box is open the previous report's date is not in force.
    report().ReportDate = QDate();
    report().ReportDate = askDate(QStringLiteral("Please enter the date of the day to generate a report for "));
}

void GetReportStartDate()
{
    report().ReportStartDate = QDate();
    report().ReportStartDate = askDate(QStringLiteral("Please enter the starting date to generate a report for "));
}

void GetReportStopDate()
{
    report().ReportStopDate = QDate();
    report().ReportStopDate = askDate(QStringLiteral("Please enter the stopping date to generate a report for "));
}

void GetReportMonth()
{
    report().ReportMonth = 0;
    // The default is a space and this month's number, such as " 7" in July; readMonthAnswer gives
    // 0 for Cancel or text that is not a number, which ends the prompt without a message.
    const QString answer = ask(QStringLiteral("Please enter the month number (1-12) for the report."),
                               QStringLiteral("Month of report"), u' ' + QString::number(Clock::today().month()));
    const qint64 month = readMonthAnswer(answer);
    if (month == 0)
        return;
    // A 16-bit month would wrap 65543 into July; every number outside the year is refused instead.
    if (!isReportMonth(month)) {
        Dialogs::message(QStringLiteral("Illegal month. Please enter a month number from 1 to 12."));
        return;
    }
    report().ReportMonth = static_cast<qint16>(month);
}

void GetWorkGroup()
{
    report().WorkGroupFilter = ask(QStringLiteral("Please enter a work group designator of the employees to include "
                                                  "in the report, or leave blank to include all employees."),
                                   QStringLiteral("Work group designator"), QStringLiteral(" "));
}

void mnuPrintReport_Click(QWidget* parent)
{
    ReloadNamesFileIfChanged();
    // Printing starts only when the writer reports a written file.
    if (!monthlyPrompts(parent) || !MakeMonthlyReport().written())
        return;
    printMonthlyReportCopies(parent);
}

void printMonthlyReportCopies(QWidget* parent)
{
    // Every print job of the program ends within its own step, so none can still be open here.
    const std::optional<qint16> copies = PrinterDialogCopies(parent);
    if (!copies) {
        Dialogs::message(QStringLiteral(" Cancel pressed or printer error"));
        return;
    }
    // Each copy is its own PrintReportFile() job; a count of 0 prints nothing.
    for (qint16 copy = 0; copy < *copies; ++copy)
        PrintReportFile();
}

void mnuDisplayReport_Click(QWidget* parent)
{
    ReloadNamesFileIfChanged();
    if (!monthlyPrompts(parent))
        return;
    const ReportOutcome made = MakeMonthlyReport();
    if (!made.written())
        return;
    // The monthly test report is the only one displayed with landscape printing.
    showFile(made.textFile(), QStringLiteral("Grintallo Monthly Test Report"), QString(), QStringLiteral("Report.bat"),
             true);
}

void mnuViewLog_Click(QWidget*)
{
    // The log is only read here; the records file is not needed.
    const Settings& s = program().settings;
    const QString header =
        logColumnHeader() + QStringLiteral("                    Date is in mm-dd-yyyy format\r\n\r\n");
    // Font step 1 enlarges the whole log in the box and on paper; the extra header line gives the
    // date format.
    ShowReportFile(s.LogPath, datedCaption(QStringLiteral("Grintallo Test Log   ")), header,
                   QStringLiteral("ViewLog.bat"), 1, false);
}

void mnuDaily_Click(QWidget*)
{
    ReloadNamesFileIfChanged();
    GetReportDate();
    if (!report().ReportDate.isValid())
        return;
    GetWorkGroup();
    // The daily report has no picker: an empty answer ends the command, and " " becomes "" for all
    // groups.
    if (report().WorkGroupFilter.isEmpty())
        return;
    if (report().WorkGroupFilter == QLatin1String(" "))
        report().WorkGroupFilter.clear();
    const ReportOutcome made = MakeDailyLogReport();
    if (!made.written())
        return;
    showFile(made.textFile(), datedCaption(QStringLiteral("Grintallo Daily Log Report   ")), dailyHeader(),
             QStringLiteral("LogRep.bat"));
}

void mnuIndividualLog_Click(QWidget* parent)
{
    ReloadNamesFileIfChanged();
    GetReportStartDate();
    if (!report().ReportStartDate.isValid())
        return;
    GetReportStopDate();
    if (!report().ReportStopDate.isValid())
        return;
    // This report asks no work group, so the picker is always shown; its index is reset first.
    report().SelectedEmployeeIndex = -1;
    GetIndividualName(parent);
    if (report().SelectedEmployeeName.isEmpty())
        return;
    allEmployeesAsEmpty();
    const ReportOutcome made = MakeIndividualLogReport();
    if (!made.written())
        return;
    showFile(made.textFile(), datedCaption(QStringLiteral("Grintallo Individual Log Report   ")), dailyHeader(),
             QStringLiteral("Indiv.bat"));
}

void mnuExceptions_Click(QWidget* parent)
{
    // The exception window is set to the whole day, 00:00:00 to 23:59:59, before any prompt,
    // whatever an earlier run left.
    report().ExceptStartTime = QTime(0, 0, 0);
    report().ExceptStopTime = QTime(23, 59, 59);
    ReloadNamesFileIfChanged();
    GetReportDate();
    if (!report().ReportDate.isValid() || !groupOrEmployee(parent))
        return;
    const ReportOutcome made = MakeExceptionReport();
    if (!made.written())
        return;
    showFile(made.textFile(), QStringLiteral("Grintallo Exceptions Test Report"), QString(),
             QStringLiteral("Except.bat"));
}

void mnuExceptions2_Click(QWidget* parent)
{
    report().ExceptStartTime = QTime(0, 0, 0);
    report().ExceptStopTime = QTime(23, 59, 59);
    ReloadNamesFileIfChanged();
    // This command asks no date: it always reports on today.
    report().ReportDate = Clock::today();
    if (!groupOrEmployee(parent))
        return;
    const ReportOutcome made = MakeTwiceTestedExceptionReport();
    if (!made.written())
        return;
    showFile(made.textFile(), QStringLiteral("Grintallo Exceptions Test Report"), QString(),
             QStringLiteral("Except.bat"));
}

void mnuCertification_Click(QWidget* parent)
{
    ReloadNamesFileIfChanged();
    GetReportDate();
    if (!report().ReportDate.isValid() || !groupOrEmployee(parent))
        return;
    const ReportOutcome made = MakeCertificationReport();
    if (!made.written())
        return;
    showFile(made.textFile(), QStringLiteral("Grintallo Certification Expiration Report"), QString(),
             QStringLiteral("Certif.bat"));
}

void mnuAttendance_Click(QWidget* parent)
{
    report().SelectedEmployeeIndex = -1;
    ReloadNamesFileIfChanged();
    // requireOneEmployee() has to come before exec(): it disables All and selects the first name.
    QPointer<IndividualEmployeeSelectionForm> picker = new IndividualEmployeeSelectionForm(parent);
    picker->requireOneEmployee();
    picker->exec();
    delete picker;
    const QString& name = report().SelectedEmployeeName;
    // All employees (" ") is refused here just like Cancel, since this report needs one person.
    if (name.isEmpty() || name == QLatin1String(" "))
        return;
    // A cancelled year writes nothing, and the writer says so like any other failure.
    const ReportOutcome made = MakeAttendanceReport();
    if (!made.written())
        return;
    showFile(made.textFile(), datedCaption(QStringLiteral("Grintallo Attendance Report   ")), QString(),
             QStringLiteral("Attend.bat"));
}

void mnuVacation_Click(QWidget* parent)
{
    ReloadNamesFileIfChanged();
    // The same month, group and picker prompts as the monthly test report.
    if (!monthlyPrompts(parent))
        return;
    const ReportOutcome made = MakeVacationReport();
    if (!made.written())
        return;
    showFile(made.textFile(), QStringLiteral("Grintallo Monthly Vacation"), QString(), QStringLiteral("Vacation.bat"));
}
