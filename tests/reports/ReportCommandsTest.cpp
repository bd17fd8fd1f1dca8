/*
 * Drives the report menu commands end to end. Each test queues typed or pressed answers with
 * Dialogs::setNextAnswers, calls a command such as mnuDaily_Click, then checks what was asked, the
 * program's report state, which viewer window opened and which programs were started. The fixture
 * fixes the clock, installs a RecordingStarter, points every settings path into a scratch
 * directory, writes a two-employee names file and a three-line log, and loads the names. The
 * employee picker is modal, so whenPicker polls for it with a timer and acts on it from inside its
 * event loop. The destructor closes any viewer and clears queued answers, the starter and the year
 * prompt before the next test.
 */
#include "reports/ui/ReportCommands.h"

#include "platform/Clock.h"
#include "platform/ProcessStarter.h"
#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "reports/AttendanceReport.h"
#include "reports/ui/DialogForm.h"
#include "reports/ui/DispForm.h"
#include "reports/ui/IndividualEmployeeSelectionForm.h"
#include "reports/ui/ReportPrinter.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Records each start request as "program|arg|arg" in `started` and answers with `succeeds`.
// startOpener calls done at once, with exit code 0 on success and 3 on failure.
class RecordingStarter final : public ProcessStarter {
public:
    bool start(const QString& program, const QStringList& arguments) override
    {
        started << program + u'|' + arguments.join(u'|');
        return succeeds;
    }
    void startOpener(const QString& program, const QStringList& arguments,
                     std::function<void(OpenerResult)> done) override
    {
        started << program + u'|' + arguments.join(u'|');
        done({succeeds, succeeds ? 0 : 3});
    }
    QStringList started;
    bool succeeds = true;
};

// Builds one names-file line in which every field after the ID holds the same fixed values, so the
// employees differ only by name and ID.
QString record(const QString& last, const QString& first, const QString& id)
{
    return QStringLiteral("%1, %2, %3, -1.000, -1.00, -1.000, -1.00, -1, -1, A, 01/01/2026, 12/31/2026, 1, "
                          "12/31/2099, %4, 0, , 0")
        .arg(last, first, id, QString(372, u'A'));
}

/** What the picker does once it is up; `seen` tells afterwards whether it came. */
struct PickerAction {
    explicit PickerAction(std::function<void(IndividualEmployeeSelectionForm&)> action) : act(std::move(action)) {}
    std::function<void(IndividualEmployeeSelectionForm&)> act;
    bool seen = false;
    // allEnabled and help are read from the picker before the action runs, so they show the picker
    // as it first came up.
    bool allEnabled = true;
    QString help;
    std::unique_ptr<QTimer> poll; // goes with the action, so that no later picker meets it
};

class ReportCommandsTest : public ::testing::Test {
protected:
    ReportCommandsTest()
    {
        Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(14, 5, 9)));
        // Commands start no real program while m_starter is installed. The destructor sets the
        // starter back to null before m_starter is destroyed.
        setProcessStarter(&m_starter);
        Settings& s = program().settings;
        s.ProgramDir = m_dir.path();
        s.CompanyName = QStringLiteral("Acme");
        s.AlternateViewerPath = QStringLiteral("/usr/bin/altview");
        s.NamesPath = m_dir.file("NAMES.TXT");
        s.LogPath = m_dir.file("LOG.TXT");
        // Every report text path first points at one unused file. The daily and individual reports
        // then get their own files, so a test can check whether DAILY.TXT or INDIV.TXT was
        // written.
        for (QString* path : {&s.ReportTxtPath, &s.ExceptTxtPath, &s.CertifTxtPath, &s.AttendTxtPath,
                              &s.VacationTxtPath, &s.DailyTxtPath, &s.IndivTxtPath})
            *path = m_dir.file("unused.txt");
        s.DailyTxtPath = m_dir.file("DAILY.TXT");
        s.DailyCsvPath = m_dir.file("DAILY.CSV");
        s.IndivTxtPath = m_dir.file("INDIV.TXT");
        s.IndivCsvPath = m_dir.file("INDIV.CSV");
        // Two comment lines come before the records. After ReadNamesFile, the first record is
        // table entry 0 and the second is entry 1.
        m_dir.write("NAMES.TXT",
                    crlf({"# one", "# two", record("Roe", "Tilda", "1-1001"), record("Ashgrove", "Pim", "2-2002")}));
        ReadNamesFile();
        // One line falls on 03/13 and two on 03/14, so a one-day report for 3/14 shows two lines.
        // A 3/13–3/14 range takes both lines of the first employee.
        m_dir.write("LOG.TXT",
                    crlf({"Roe, Tilda, 1-1001, 03/13/2026, 08:00:00, Wok, Lok, Rok, 05.67, 30.12, 40.45",
                          "Roe, Tilda, 1-1001, 03/14/2026, 09:00:00, Wok, Lok, Rok, 05.67, 30.12, 40.45",
                          "Ashgrove, Pim, 2-2002, 03/14/2026, 09:30:00, Whi, Lok, Rok, 15.67, 30.12, 40.45"}));
    }
    ~ReportCommandsTest() override
    {
        // close() only posts the viewer's deletion. Sending DeferredDelete events deletes it now,
        // so openWindow() gives null in the next test.
        if (DispForm* v = DispForm::openWindow())
            v->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Dialogs::clearAnswers();
        setProcessStarter(nullptr);
        setAttendanceYearPrompt({});
        Clock::reset();
    }

    /** Acts on the picker when it comes up (polled, as it is modal). */
    static void whenPicker(PickerAction& action)
    {
        action.poll = std::make_unique<QTimer>();
        QTimer* poll = action.poll.get();
        poll->setInterval(10);
        // Each 10 ms tick checks whether the active modal widget is the picker; the command's
        // modal loop keeps serving timer events, which is how this runs while the command waits.
        // The timer stops before act, so the action runs once even if the loop goes on.
        QObject::connect(poll, &QTimer::timeout, poll, [poll, &action] {
            auto* picker = qobject_cast<IndividualEmployeeSelectionForm*>(QApplication::activeModalWidget());
            if (!picker)
                return;
            action.seen = true;
            action.allEnabled = picker->AllBut->isEnabled();
            action.help = picker->HelpLab->text();
            poll->stop();
            action.act(*picker);
        });
        poll->start();
    }

    static void choose(IndividualEmployeeSelectionForm& picker, const QString& name)
    {
        // findText gives -1 for an absent name, which leaves no selection before OK is clicked.
        picker.EmployeeSelectionCombo->setCurrentIndex(picker.EmployeeSelectionCombo->findText(name));
        picker.OKBut->click();
    }

    static QStringList asked()
    {
        QStringList out;
        for (const Dialogs::Asked& a : Dialogs::asked())
            out << a.caption + u'|' + a.text + u'|' + a.defaultText;
        return out;
    }

    ScratchDir m_dir;
    FakeMessages m_shown;
    RecordingStarter m_starter;
};

// The two CRLF header lines that open the daily report; tests compare them after the viewer's text
// is split on '\n'.
const QString kColumns = QStringLiteral(
    "LastName, FirstName, ID#, Date, Time, WristStat, LeftStat, RightStat, WristMegs, LeftMegs, RightMegs\r\n"
    "          Stat key: ok=in range, hi=resistance too high, lo=resistance too low, -=not used\r\n");

TEST_F(ReportCommandsTest, DailyLogAsksDateAndGroupThenShowsTheReportUnderItsHeader)
{
    // A group answer of one space ends up as an empty WorkGroupFilter, so every employee is
    // included.
    Dialogs::setNextAnswers({Dialogs::type("3/14/2026"), Dialogs::type(" ")});
    mnuDaily_Click(nullptr);

    EXPECT_EQ(asked(), (QStringList{"Date|Please enter the date of the day to generate a report for |3/14/2026",
                                    "Work group designator|Please enter a work group designator of the employees to "
                                    "include in the report, or leave blank to include all employees.| "}));
    EXPECT_EQ(program().report.ReportDate, QDate(2026, 3, 14));
    EXPECT_EQ(program().report.WorkGroupFilter, "");
    DispForm* viewer = DispForm::openWindow();
    ASSERT_NE(viewer, nullptr);
    // The title joins the report name, the company name setting and the fixed clock's date and
    // time.
    EXPECT_EQ(viewer->windowTitle(), "Grintallo Daily Log Report   Acme as of 3/14/2026 14:05:09");
    const QStringList shown = viewer->TextBox->toPlainText().split(u'\n');
    ASSERT_GE(shown.size(), 5);
    // Splitting kColumns plus CRLF on CRLF gives the two header lines and an empty line, matched
    // against the first three shown lines.
    EXPECT_EQ(shown.mid(0, 3), QString(kColumns + "\r\n").split("\r\n").mid(0, 3));
    EXPECT_TRUE(shown[3].startsWith(" Roe, Tilda")) << shown[3].toStdString();
    EXPECT_TRUE(shown[4].startsWith(" Ashgrove, Pim")) << shown[4].toStdString();
    EXPECT_FALSE(viewer->TextBox->toPlainText().contains("03/13/2026"));
}

TEST_F(ReportCommandsTest, CancelEmptiedFieldOrNoDateEndTheCommandBeforeTheWriter)
{
    // Each case stops the daily command at a different prompt, and only the unreadable date shows
    // a message. In every case all queued answers must be used up, and no report file or viewer
    // may appear.
    const struct {
        const char* what;
        std::vector<Dialogs::Answer> answers;
        QStringList messages;
    } cases[] = {
        {"date cancelled", {Dialogs::press(Dialogs::Button::Cancel)}, {}},
        {"date emptied", {Dialogs::type("")}, {}},
        {"no date", {Dialogs::type("Mar 44 2026")}, {"Illegal date"}},
        {"group cancelled", {Dialogs::type("3/14/2026"), Dialogs::press(Dialogs::Button::Cancel)}, {}},
        {"group emptied", {Dialogs::type("3/14/2026"), Dialogs::type("")}, {}},
    };
    for (const auto& c : cases) {
        Dialogs::setNextAnswers(c.answers);
        mnuDaily_Click(nullptr);
        QStringList messages;
        for (const Dialogs::Asked& a : Dialogs::asked()) {
            if (a.kind == Dialogs::Asked::Kind::Message)
                messages << a.text;
        }
        EXPECT_EQ(messages, c.messages) << c.what;
        EXPECT_EQ(Dialogs::pendingAnswers(), 0) << c.what;
        EXPECT_FALSE(QFile::exists(m_dir.file("DAILY.TXT"))) << c.what;
        EXPECT_EQ(DispForm::openWindow(), nullptr) << c.what;
    }
}

TEST_F(ReportCommandsTest, IndividualLogTakesTheRangeAndThePickedEmployee)
{
    // The start date is typed in long form and the stop date with a two-digit year, yet both read
    // as March 2026 days.
    Dialogs::setNextAnswers({Dialogs::type("March 13, 2026"), Dialogs::type("3/14/26")});
    PickerAction pick{[](IndividualEmployeeSelectionForm& p) { choose(p, "Roe, Tilda"); }};
    whenPicker(pick);
    mnuIndividualLog_Click(nullptr);

    EXPECT_TRUE(pick.seen);
    EXPECT_TRUE(pick.allEnabled);
    ASSERT_EQ(asked().size(), 2);
    // Both prompts default to the fixed day in short form.
    EXPECT_EQ(asked()[0], "Date|Please enter the starting date to generate a report for |3/14/2026");
    EXPECT_EQ(asked()[1], "Date|Please enter the stopping date to generate a report for |3/14/2026");
    EXPECT_EQ(program().report.ReportStartDate, QDate(2026, 3, 13));
    EXPECT_EQ(program().report.ReportStopDate, QDate(2026, 3, 14));
    EXPECT_EQ(program().report.SelectedEmployeeName, "Roe, Tilda");
    DispForm* viewer = DispForm::openWindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Grintallo Individual Log Report   Acme as of 3/14/2026 14:05:09");
    const QString text = viewer->TextBox->toPlainText();
    // The picked employee has two lines in the range, so the name appears twice.
    EXPECT_EQ(text.count("Roe, Tilda"), 2);
    EXPECT_FALSE(text.contains("Ashgrove"));
}

TEST_F(ReportCommandsTest, PickerAllMeansEveryoneAndItsCancelEndsTheCommand)
{
    Dialogs::setNextAnswers({Dialogs::type("3/13/2026"), Dialogs::type("3/14/2026")});
    // All leaves SelectedEmployeeName empty, so the report takes every employee.
    PickerAction all{[](IndividualEmployeeSelectionForm& p) { p.AllBut->click(); }};
    whenPicker(all);
    mnuIndividualLog_Click(nullptr);
    ASSERT_TRUE(all.seen);
    EXPECT_EQ(program().report.SelectedEmployeeName, "");
    ASSERT_NE(DispForm::openWindow(), nullptr);
    EXPECT_TRUE(DispForm::openWindow()->TextBox->toPlainText().contains("Ashgrove"));
    DispForm::openWindow()->close();
    // The viewer is deleted and the report file removed, so the second half can show that Cancel
    // opens no viewer and writes no file.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QFile::remove(m_dir.file("INDIV.TXT"));

    Dialogs::setNextAnswers({Dialogs::type("3/13/2026"), Dialogs::type("3/14/2026")});
    PickerAction cancel{[](IndividualEmployeeSelectionForm& p) { p.CancelBut->click(); }};
    whenPicker(cancel);
    mnuIndividualLog_Click(nullptr);
    ASSERT_TRUE(cancel.seen);
    EXPECT_FALSE(QFile::exists(m_dir.file("INDIV.TXT")));
    EXPECT_EQ(DispForm::openWindow(), nullptr);
}

TEST_F(ReportCommandsTest, GroupOrEmployeeStepShowsThePickerOnlyWithoutAGroup)
{
    // The exceptions command asks date, group and maybe the picker; its writer's answer does not matter here.
    Dialogs::setNextAnswers({Dialogs::type("3/14/2026"), Dialogs::type("M2;M3 ")});
    PickerAction none{[](IndividualEmployeeSelectionForm& p) { p.CancelBut->click(); }};
    whenPicker(none);
    // A name left from an earlier pick must be cleared once a group is typed, and the index then
    // becomes -1.
    program().report.SelectedEmployeeName = QStringLiteral("Earlier, Pick");
    mnuExceptions_Click(nullptr);
    // processEvents gives the poll timer a chance to fire, so a `seen` still false shows that no
    // picker came.
    QCoreApplication::processEvents();
    EXPECT_FALSE(none.seen);
    EXPECT_EQ(program().report.WorkGroupFilter, "M2;M3 ");
    EXPECT_EQ(program().report.SelectedEmployeeName, "");
    EXPECT_EQ(program().report.SelectedEmployeeIndex, -1);
    EXPECT_EQ(program().report.ExceptStopTime, QTime(23, 59, 59));
    // Destroying the first timer stops it before the second action starts polling.
    none.poll.reset();

    // A blank group leads to the picker, and choosing the second record stores its name and table
    // index 1.
    Dialogs::setNextAnswers({Dialogs::type("3/14/2026"), Dialogs::type(" ")});
    PickerAction pick{[](IndividualEmployeeSelectionForm& p) { choose(p, "Ashgrove, Pim"); }};
    whenPicker(pick);
    mnuExceptions_Click(nullptr);
    EXPECT_TRUE(pick.seen);
    EXPECT_EQ(program().report.WorkGroupFilter, "");
    EXPECT_EQ(program().report.SelectedEmployeeName, "Ashgrove, Pim");
    EXPECT_EQ(program().report.SelectedEmployeeIndex, 1);
}

TEST_F(ReportCommandsTest, NotTestedTwiceAsksNoDate)
{
    // The stale date shows the command sets ReportDate to today itself and asks only for the
    // group.
    program().report.ReportDate = QDate(2001, 1, 1);
    Dialogs::setNextAnswers({Dialogs::type("M2")});
    mnuExceptions2_Click(nullptr);
    EXPECT_EQ(program().report.ReportDate, QDate(2026, 3, 14));
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].caption, "Work group designator");
}

TEST_F(ReportCommandsTest, MonthPromptRefusesNumbersOutsideTheYear)
{
    const struct {
        const char* answer;
        qint16 month;
        bool refused;
    } cases[] = {
        {" 3", 3, false}, {"6.5", 6, false}, {"7.5", 8, false}, {"March", 0, false},
        {"", 0, false},   {"13", 0, true},   {"-2", 0, true},   {"65543", 0, true},
    };
    for (const auto& c : cases) {
        // ReportMonth starts at 5 in each case to show the prompt always overwrites it, with 0
        // when refused.
        program().report.ReportMonth = 5;
        Dialogs::setNextAnswers({Dialogs::type(QString::fromLatin1(c.answer))});
        GetReportMonth();
        EXPECT_EQ(program().report.ReportMonth, c.month) << c.answer;
        ASSERT_FALSE(Dialogs::asked().empty());
        EXPECT_EQ(Dialogs::asked()[0].caption, "Month of report");
        EXPECT_EQ(Dialogs::asked()[0].text, "Please enter the month number (1-12) for the report.");
        EXPECT_EQ(Dialogs::asked()[0].defaultText, " 3");
        EXPECT_EQ(Dialogs::asked().size(), c.refused ? 2u : 1u) << c.answer;
    }
    // A refused month ends the command before the group is asked.
    Dialogs::setNextAnswers({Dialogs::type("13")});
    // With one answer queued, asked() holds only the month prompt and the refusal message; the
    // group prompt never comes.
    mnuVacation_Click(nullptr);
    EXPECT_EQ(Dialogs::asked().size(), 2u);
    EXPECT_EQ(Dialogs::asked()[1].kind, Dialogs::Asked::Kind::Message);
}

TEST_F(ReportCommandsTest, WholeLogIsShownWithItsHeaderWithoutPromptsOrReload)
{
    // A records file changed on disk stays unread: the whole log needs no employees.
    m_dir.write("NAMES.TXT", crlf({"# one", "# two"}));
    mnuViewLog_Click(nullptr);
    EXPECT_TRUE(Dialogs::asked().empty());
    EXPECT_EQ(program().table.NameCount, 2);
    DispForm* viewer = DispForm::openWindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Grintallo Test Log   Acme as of 3/14/2026 14:05:09");
    const QStringList shown = viewer->TextBox->toPlainText().split(u'\n');
    ASSERT_GE(shown.size(), 5);
    // The header ends with a line about the date format and a blank line, and the log lines follow
    // as stored.
    EXPECT_EQ(shown[2], "                    Date is in mm-dd-yyyy format");
    EXPECT_EQ(shown[3], "");
    EXPECT_EQ(shown[4], "Roe, Tilda, 1-1001, 03/13/2026, 08:00:00, Wok, Lok, Rok, 05.67, 30.12, 40.45");
}

TEST_F(ReportCommandsTest, LargeLogGoesToTheAlternateViewerAndStaysShownWhenItCannotStart)
{
    QByteArray big;
    // Grows the log past 32000 bytes; a log this large is expected to go to the alternate viewer.
    while (big.size() <= 32000)
        big += "Roe, Tilda, 1-1001, 03/14/2026, 09:00:00, Wok, Lok, Rok, 05.67, 30.12, 40.45\r\n";
    m_dir.write("LOG.TXT", big);

    mnuViewLog_Click(nullptr);
    // The starter gets the viewer path from settings, with the log file as its one argument.
    EXPECT_EQ(m_starter.started, QStringList{"/usr/bin/altview|" + m_dir.file("LOG.TXT")});
    EXPECT_EQ(DispForm::openWindow(), nullptr);
    EXPECT_TRUE(Dialogs::asked().empty());

    // When the viewer cannot start, one message names its path and the command falls back to its
    // own window, showing the column header and then the whole log.
    m_starter.succeeds = false;
    Dialogs::setNextAnswers({});
    mnuViewLog_Click(nullptr);
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, " Could not find /usr/bin/altview. Please check the path of the alternate "
                                        "viewer in the Setup General Configuration window.");
    DispForm* viewer = DispForm::openWindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Grintallo Test Log   Acme as of 3/14/2026 14:05:09");
    const QString shown = viewer->TextBox->toPlainText();
    EXPECT_TRUE(shown.startsWith("LastName, FirstName, ID#,")) << shown.left(80).toStdString();
    // The viewer's text has '\n' line ends, so the CRLFs of the written log are replaced before
    // comparing.
    EXPECT_TRUE(shown.endsWith(QString::fromLatin1(big).replace("\r\n", "\n")));
}

TEST_F(ReportCommandsTest, AttendancePickerRequiresOneEmployeeAndAnEmptyTableEndsTheCommand)
{
    int yearSteps = 0;
    // The year hook counts its calls and returns nullopt, so the command ends at the year step;
    // yearSteps shows whether that step was reached.
    setAttendanceYearPrompt([&yearSteps](const QString&) -> std::optional<QString> {
        ++yearSteps;
        return std::nullopt;
    });
    // OK is clicked with no choice made, so the picker's preselected first list entry is taken.
    PickerAction first{[](IndividualEmployeeSelectionForm& p) { p.OKBut->click(); }};
    whenPicker(first);
    mnuAttendance_Click(nullptr);
    ASSERT_TRUE(first.seen);
    EXPECT_FALSE(first.allEnabled);
    EXPECT_EQ(first.help, "Click on the arrow and select an Employee.");
    // The first name in the list is chosen for the user.
    EXPECT_EQ(program().report.SelectedEmployeeName, "Ashgrove, Pim");
    EXPECT_EQ(yearSteps, 1);

    // Reloading a names file without records empties the table. The picker still shows, but the
    // command ends before the year step, so the count stays 1 and no viewer opens.
    m_dir.write("NAMES.TXT", crlf({"# one", "# two"}));
    ReadNamesFile();
    PickerAction empty{[](IndividualEmployeeSelectionForm& p) { p.OKBut->click(); }};
    whenPicker(empty);
    mnuAttendance_Click(nullptr);
    ASSERT_TRUE(empty.seen);
    EXPECT_EQ(yearSteps, 1);
    EXPECT_EQ(DispForm::openWindow(), nullptr);
}

TEST_F(ReportCommandsTest, PrintMonthlyPrintsOneJobPerCopyAndSaysWhenTheDialogIsCancelled)
{
    program().settings.ReportTxtPath = m_dir.file("REPORT.TXT");
    m_dir.write("REPORT.TXT", "Monthly line one\r\nMonthly line two\r\n");
    QStringList jobs;
    // Each print job goes to a new PDF file, job1.pdf, job2.pdf and so on, recorded in jobs, so
    // the number of jobs equals the number of files.
    reportPrinter().setPdfOutput([&] {
        jobs << m_dir.file(QStringLiteral("job%1.pdf").arg(jobs.size() + 1));
        return jobs.back();
    });
    const struct {
        std::optional<int> copies;
        int jobs;
        QStringList messages;
    } cases[] = {
        {3, 3, {}},
        {0, 0, {}},
        {std::nullopt, 0, {" Cancel pressed or printer error"}},
    };
    for (const auto& c : cases) {
        jobs.clear();
        Dialogs::setNextAnswers({});
        // The hook answers the print dialog with the case's copy count, or with nullopt for a
        // cancel.
        DialogForm::setPrinterDialogHook([&c](QPrinter&) { return c.copies; });
        printMonthlyReportCopies(nullptr);
        EXPECT_EQ(jobs.size(), c.jobs) << c.copies.value_or(-1);
        for (const QString& job : jobs)
            EXPECT_TRUE(QFileInfo(job).size() > 0) << job.toStdString();
        QStringList messages;
        for (const Dialogs::Asked& a : Dialogs::asked())
            messages << a.text;
        EXPECT_EQ(messages, c.messages) << c.copies.value_or(-1);
    }
    // Clears the hook and the PDF output so later tests print normally.
    DialogForm::setPrinterDialogHook({});
    resetReportPrinter();
}

} // namespace
