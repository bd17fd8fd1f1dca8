/*
 * Tests the sick and vacation window against a scratch names file with the clock fixed at noon on
 * 6/15/2026. Each test writes NAMES.TXT, loads the table, and edits the second record, Roe, Ann
 * with ID 2. Some tests rewrite the file between steps so that the window has to find the employee
 * again by identity. Message boxes are checked through the recorded Dialogs questions. Modal
 * viewers are inspected from a zero-delay timer that runs once the viewer's event loop is up.
 */
#include "admin/ui/SickForm.h"

#include "admin/ui/LeavePanel.h"
#include "admin/ui/ModForm.h"
#include "platform/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "reports/ui/DispForm.h"
#include "station/ui/NameForm.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Builds one comma-separated names record with fixed numeric fields, status A, status dates
// 1/2/2026 and 1/3/2026, and the given attendance letters.
QString record(const QString& last, const QString& first, const QString& id, const QString& letters)
{
    return last + ", " + first + ", " + id + ", 0.75, 10, 0.75, 50, -1, 0, A, 1/2/2026, 1/3/2026, 1, 1/1/2027, " +
           letters + ", 0, , 0";
}

QByteArray namesFile(const QStringList& records)
{
    // Puts the two header lines in front and joins everything with CRLF, which is why fileLine
    // skips two lines.
    return crlf(QStringList{kNamesHeaderLine1, kNamesHeaderLine2} + records);
}

// Holds one 'A' per attendance day, so that any letter an edit stores stands out by its position.
const QString kLetters(kAttendanceLength, u'A');

class SickFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixing the clock is what makes the buttons and error messages show 6/15/2026 as today.
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        program().settings.NamesPath = dir.file("NAMES.TXT");
        program().settings.LeaveHelpPath = dir.file("HelpVacation.TXT");
        EnsureNameCapacity();
        dir.write("NAMES.TXT",
                  namesFile({record("Doe", "Jane", "7-1", kLetters), record("Roe", "Ann", "2", kLetters)}));
        ASSERT_TRUE(ReadNamesFile());
        // Index 1 is the second record, Roe, Ann, ID 2, because Doe is written first.
        person = program().table[1];
    }
    void TearDown() override
    {
        // Closes any viewer left open and clears the shared dialog, builder and clock state, so
        // that no test leaks into the next.
        if (DispForm* viewer = DispForm::openWindow())
            viewer->close();
        Dialogs::clearAnswers();
        ModForm::setLeavePanelBuilder({});
        Clock::reset();
    }
    QString fileLine(int index) const
    {
        // Index 0 is the first record after the two header lines.
        return QString::fromLatin1(dir.read("NAMES.TXT")).split("\r\n").value(index + 2);
    }

    // Runs `check` on the viewer once it is up (modally), then closes it; false when none came up.
    static void whenViewerShows(std::function<void(DispForm&)> check, bool* came)
    {
        // A zero-delay shot runs only once control returns to an event loop, which here is the
        // modal viewer's own loop. Closing the viewer lets the click that opened it return.
        QTimer::singleShot(0, [check, came] {
            DispForm* viewer = DispForm::openWindow();
            *came = viewer && viewer->isVisible() && viewer->isModal();
            if (viewer) {
                check(*viewer);
                viewer->close();
            }
        });
    }

    ScratchDir dir;
    FakeMessages shown;
    EmployeeRecord person;
};

TEST_F(SickFormTest, OpensOnTheEmployeeByIdentityWithTheWindowsTexts)
{
    // Another station put a record in front since the test began.
    dir.write("NAMES.TXT", namesFile({record("Abel", "Bo", "9", kLetters), record("Doe", "Jane", "7-1", kLetters),
                                      record("Roe", "Ann", "2", kLetters)}));
    // Roe is now at index 2 in the file, so an EditIndex of 2 proves the lookup goes by identity
    // rather than by the stored index.
    SickForm form(person);
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.windowTitle(), "Modify sick and vacation time");
    EXPECT_EQ(form.editor().EditIndex, 2);
    EXPECT_EQ(program().table.CurrentPerson, 2);
    EXPECT_EQ(form.StatusText->text(), "A");
    EXPECT_EQ(form.StatusStartDateText->text(), "1/2/2026");

    QStringList captions;
    for (QPushButton* b : form.findChildren<QPushButton*>()) {
        captions << b->objectName() + '=' + b->text();
        // A default or auto-default button would let Enter close the window, which the key check
        // below rules out.
        EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->objectName().toStdString();
    }
    for (const char* expected :
         {"AOKBut=&A OK", "SickBut=&Sick", "VacationBut=&Vacation", "PersonalBut=&Personal", "TrainingBut=&Training",
          "DisabledBut=&Disabled", "HalfDayBut=&4 hours", "HolidayBut=&Holiday", "MiscBut=Misc Abs",
          "NoReasonBut=&No report", "UnplannedBut=Unplanned", "NotTestedBut=not tested", "Command1=e&Xpired",
          "UseBut=&Update", "SummaryBut=&Yearly summary", "OKBut=OK", "CancelBut=Cancel", "HelpBut=Help"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(expected))) << expected;
    // Requiring exactly 18 buttons catches any extra, uncaptioned button.
    EXPECT_EQ(captions.size(), 18);

    // Esc and Enter close nothing.
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible());

    // Gone from the file: the window does not open.
    dir.write("NAMES.TXT", namesFile({record("Doe", "Jane", "7-1", kLetters)}));
    // This file no longer has Roe, so loading must fail with a single message that names the
    // person.
    SickForm gone(person);
    Dialogs::setNextAnswers({});
    EXPECT_FALSE(gone.Form_Load());
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, "Roe, Ann is no longer in Names.txt.");
}

TEST_F(SickFormTest, UpdateThenOkWritesTheRecordLineAndCancelWritesNothing)
{
    SickForm form(person);
    ASSERT_TRUE(form.Form_Load());
    form.findChild<QPushButton*>("VacationBut")->click();
    EXPECT_EQ(form.StatusText->text(), "V");
    EXPECT_EQ(form.StatusStartDateText->text(), "6/15/2026");
    // A status button only fills the status and date boxes, and the working letters stay all 'A'
    // until Update is pressed.
    EXPECT_EQ(form.editor().WorkingAttendance, kLetters.toLatin1()); // the buttons fill the boxes only

    // Across the year's end, then across a month.
    form.StatusStartDateText->setText("12/30/2026");
    form.StatusStopDateText->setText("1/2/2027");
    // The range 12/30/2026 to 1/2/2027 marks only days inside 2026, which are indices 363 and 364
    // because 2026 is not a leap year.
    form.UseBut->click();
    form.StatusText->setText("S");
    form.StatusStartDateText->setText("1/31/2026");
    form.StatusStopDateText->setText("2/1/2026");
    // The range 1/31 to 2/1 crosses a month end and marks indices 30 and 31.
    form.UseBut->click();
    const QByteArray before = dir.read("NAMES.TXT");
    {
        SickForm cancelled(person);
        ASSERT_TRUE(cancelled.Form_Load());
        cancelled.UseBut->click();
        cancelled.CancelBut->click();
        // Update followed by Cancel must leave the file's bytes exactly as they were.
        EXPECT_EQ(dir.read("NAMES.TXT"), before);
    }

    // Another window moved the employee meanwhile: OK still stores into the right record.
    dir.write("NAMES.TXT", namesFile({record("Roe", "Ann", "2", kLetters), record("Doe", "Jane", "7-1", kLetters)}));
    form.StatusStopDateText->setText("14.3.26");
    // Roe is now first in the file, so the record line at index 0 is Roe's and CurrentPerson
    // follows it to 0.
    form.OKBut->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    QString letters = kLetters;
    letters[30] = letters[31] = u'S';
    letters[363] = letters[364] = u'V';
    EXPECT_EQ(fileLine(0), "Roe, Ann,            2,                    000.750, 010.00, 000.750, 050.00, -1,  0, S, "
                           "01/31/2026, 06/15/2026, 1, 01/01/2027, " +
                               letters + ", 0, , 1");
    EXPECT_EQ(fileLine(1).left(9), "Doe, Jane");
    EXPECT_EQ(program().table.CurrentPerson, 0);
}

TEST_F(SickFormTest, AFailedReadOrABadStatusWritesNothingAndTheWindowStays)
{
    SickForm form(person);
    ASSERT_TRUE(form.Form_Load());
    // A comma in the status is refused with a "Status =" message, and the dialog is not accepted.
    form.StatusText->setText("V,S");
    Dialogs::setNextAnswers({});
    form.OKBut->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_TRUE(Dialogs::asked()[0].text.contains("Status ="));

    form.StatusText->setText("V");
    // A leading blank line makes the reread fail, so OK must leave the file unchanged and report
    // that nothing was changed.
    const QByteArray broken = "\r\n" + namesFile({record("Roe", "Ann", "2", kLetters)});
    dir.write("NAMES.TXT", broken);
    Dialogs::setNextAnswers({});
    form.OKBut->click();
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(dir.read("NAMES.TXT"), broken);
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_TRUE(Dialogs::asked()[0].text.startsWith("Nothing was changed"));
}

TEST_F(SickFormTest, SummaryAndHelpUseTheOneViewerModally)
{
    // The main window is disabled while the test window is open; the viewer must still be usable.
    NameForm main;
    // The main window is disabled, the way it is while the test window is open, so the viewer has
    // to be reachable regardless.
    main.setEnabled(false);
    // A viewer left open without blocking (the editor's summary) becomes the modal one: no second viewer.
    DispForm::showText("Leave Status", "old", "Leave.bat", 0, false);
    const QPointer<DispForm> first = DispForm::openWindow();
    ASSERT_NE(first, nullptr);

    SickForm form(person);
    ASSERT_TRUE(form.Form_Load());
    form.StatusText->setText("S");
    form.StatusStartDateText->setText("1/1/2026");
    form.StatusStopDateText->setText("1/1/2026");
    // Marks Jan 1 as S in the working letters only, and nothing is written before the summary
    // opens.
    form.UseBut->click();
    bool came = false;
    QString text, caption;
    QString batch;
    bool enabled = false, same = false;
    whenViewerShows(
        [&](DispForm& v) {
            text = v.TextBox->toPlainText();
            caption = v.windowTitle();
            enabled = v.isEnabled();
            same = &v == first.data();
            batch = program().PrintMacroName;
        },
        &came);
    form.SummaryBut->click();
    EXPECT_TRUE(came);
    EXPECT_TRUE(same);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(caption, "Leave Status");
    EXPECT_EQ(batch, "Leave.bat");
    EXPECT_TRUE(text.startsWith(QString(28, u' ') + "Leave Status in 2026 for Ann Roe ID# 2\n")) << text.toStdString();
    // The row for month 01 shows S then A, which proves the summary reads the unsaved working
    // letters.
    EXPECT_TRUE(text.contains("\n01  S  A  ")) << text.toStdString(); // the letters not yet stored

    // Help: a missing file shows its path and no viewer, a present one its whole text.
    Dialogs::setNextAnswers({});
    form.HelpBut->click();
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    // With the help file absent, only the error naming its path appears and no viewer opens.
    EXPECT_EQ(Dialogs::asked()[0].text, " Error opening " + program().settings.LeaveHelpPath);
    EXPECT_EQ(DispForm::openWindow(), nullptr);
    dir.write("HelpVacation.TXT", "Leave help\r\nSecond line\r\n");
    whenViewerShows(
        [&](DispForm& v) {
            text = v.TextBox->toPlainText();
            caption = v.windowTitle();
            batch = program().PrintMacroName;
        },
        &came);
    form.HelpBut->click();
    EXPECT_TRUE(came);
    EXPECT_EQ(caption, "Help");
    EXPECT_EQ(batch, "Help.bat");
    EXPECT_TRUE(text.startsWith("Leave help\nSecond line")) << text.toStdString();
}

TEST_F(SickFormTest, TheEditorsPanelUpdatesItsLettersAndShowsThemBeforeModify)
{
    // Installs the editor's leave panel, so this ModForm gains the same buttons as the sick and
    // vacation window.
    ModForm::setLeavePanelBuilder(buildEditorLeavePanel);
    program().table.CurrentPerson = 1;
    ModForm form;
    form.Form_Load();
    EXPECT_NE(form.findChild<QPushButton*>("Command1"), nullptr);
    form.findChild<QPushButton*>("HolidayBut")->click();
    EXPECT_EQ(form.StatusText->text(), "h");
    // The Holiday button sets status h and fills today's date into the stop box.
    EXPECT_EQ(form.StatusStopDateText->text(), "6/15/2026");
    form.StatusStartDateText->setText("1/1/2026");
    form.StatusStopDateText->setText("1/2/2026");
    form.UseBut->click();
    // Jan 1 to Jan 2 marked h gives "hhA" in the first three letters.
    EXPECT_EQ(form.editor().WorkingAttendance.left(3), "hhA");

    Dialogs::setNextAnswers({});
    form.StatusStartDateText->setText("soon");
    form.UseBut->click();
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    // An unreadable start date is refused, and the message shows today's date as the format to
    // use.
    EXPECT_EQ(Dialogs::asked()[0].text, "The Start date is illegal.  Use 6/15/2026  format.");

    form.SummaryBut->click();
    DispForm* viewer = DispForm::openWindow();
    ASSERT_NE(viewer, nullptr);
    // In the editor the summary viewer is not modal, so the test reads it directly without a
    // timer.
    EXPECT_FALSE(viewer->isModal());
    EXPECT_TRUE(viewer->TextBox->toPlainText().contains("\n01  h  h  A  "));

    form.StatusStartDateText->setText("1/1/2026");
    // Modify copies the working letters and the status into table record 1.
    form.ModifyBut->click();
    EXPECT_EQ(program().table[1].Attendance.left(3), "hhA");
    EXPECT_EQ(program().table[1].LeaveStatus, "h");
}

} // namespace
