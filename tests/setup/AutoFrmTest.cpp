/*
 * Tests the window that reads the GENREPORTS.TXT schedule and, on each timer tick, mails reports
 * or runs task batch files for entries that have fallen due. Each test writes a schedule into a
 * scratch directory and drives the form by calling its handlers in the order a user would:
 * Form_Load, then StartBut_Click, then Timer1_Timer. It then checks the recorded mails, the dialog
 * texts kept by Dialogs and the stamps written back into the schedule file. The fixture fixes the
 * clock at 8:00 on a Monday and provides one log record, so entries at 7:30 are due and later ones
 * are not.
 */
#include "setup/ui/AutoFrm.h"

#include "TestPaths.h"
#include "platform/Clock.h"
#include "platform/Mail.h"
#include "platform/ProcessStarter.h"
#include "platform/ui/Dialogs.h"
#include "records/DateText.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Installs itself as the mail sender for as long as it lives and removes itself on destruction, so
// the fixture member covers every send in a test.
class RecordingSender final : public MailSender {
public:
    RecordingSender() { setMailSender(this); }
    ~RecordingSender() override { setMailSender(nullptr); }
    bool send(const MailMessage& message, QString* error) override
    {
        // std::exchange empties the callback before calling it, so it runs only once even if it
        // causes another send.
        if (during)
            std::exchange(during, {})();
        // When refusing, it fills the error and records nothing, which makes the form take its
        // mail-failure path.
        if (refuse) {
            *error = "relay refused";
            return false;
        }
        sent.push_back(message);
        return true;
    }
    std::vector<MailMessage> sent;
    bool refuse = false;
    std::function<void()> during; // runs once, while the first message is being sent
};

// The schedules use "mo" entries, which fall due only because this date is a Monday.
const QDate kMonday(2026, 3, 9);

class AutoFrmTest : public ::testing::Test {
protected:
    // The steps run in this order: clear the queued dialog answers, copy the default settings into
    // KESTROVA.INI, and load them. Only then is EmailAttachFlags overridden, because LoadSettings
    // would replace an earlier value.
    AutoFrmTest()
    {
        Dialogs::setNextAnswers({});
        QFile defaults(QStringLiteral(ESD_TEST_DATA_DIR "/SettingsWrittenWithDefaults.ini"));
        EXPECT_TRUE(defaults.open(QIODevice::ReadOnly));
        dir.write("KESTROVA.INI", defaults.readAll());
        LoadSettings();
        // 7 sets all three attachment bits (body 1, csv 2, txt 4), so mails carry both report
        // files and the report text.
        program().settings.EmailAttachFlags = 7;
        // With the time at 8:00, entries at 7:30 are due and entries at 23:00 are not, and stamps
        // read "03/09/2026 08:00".
        Clock::setFixed(QDateTime(kMonday, QTime(8, 0, 0)));
        // This single log record dated today is what the tests look for as "Orban, Tessa" in mail
        // bodies and report files.
        dir.write("LOG.TXT", "Orban, Tessa        , M2-7               , 03/09/2026, 07:05:09, Wok, Lok, Rok, "
                             "05.67, 30.12, 50.45\r\n");
    }
    // Resets the global clock and dialog answers so that no state leaks into the next test.
    ~AutoFrmTest() override
    {
        Clock::reset();
        Dialogs::clearAnswers();
    }

    /** The window loaded and started, and its first tick run. */
    static void startAndTick(AutoFrm& form)
    {
        form.Form_Load();
        form.StartBut_Click();
        form.Timer1_Timer();
    }
    // The file uses CRLF line ends, so a trailing "\r\n" yields a final empty element.
    QStringList scheduleLines() const { return QString::fromLatin1(dir.read("GENREPORTS.TXT")).split("\r\n"); }
    // Collects the text of every dialog asked so far; tests use it both as an expectation and as a
    // failure message.
    QStringList boxes() const
    {
        QStringList texts;
        for (const Dialogs::Asked& a : Dialogs::asked())
            texts << a.text;
        return texts;
    }

    ScratchDir dir;
    FakeMessages shown;
    RecordingSender sender;
};

} // namespace

// The two addresses separated by ';' on one entry give one mail each, and the 23:00 entry is not
// yet due.
TEST_F(AutoFrmTest, ADueEntryMailsItsReportOnceAndItsStampIsSaved)
{
    dir.write("GENREPORTS.TXT", "; daily log\r\nmo-su 7:30 daily all qa1@localhost;qa2@localhost\r\n"
                                "mo-su 23:00 daily all qa3@localhost\r\n");
    AutoFrm form;
    form.Form_Load();
    EXPECT_FALSE(form.PauseBut->isEnabled());
    form.StartBut_Click();
    // Start stores -1 in AutoStartEmail, and Pause stores 0 (see the later tests).
    EXPECT_EQ(program().settings.AutoStartEmail, -1);
    EXPECT_TRUE(form.Timer1->isActive());
    form.Timer1_Timer();

    ASSERT_EQ(sender.sent.size(), 2u) << qPrintable(boxes().join('|'));
    EXPECT_EQ(sender.sent[0].to, "qa1@localhost");
    EXPECT_EQ(sender.sent[1].to, "qa2@localhost");
    EXPECT_EQ(sender.sent[0].attachments,
              QStringList({program().settings.DailyCsvPath, program().settings.DailyTxtPath}));
    EXPECT_TRUE(sender.sent[0].text.contains("Orban, Tessa"));
    const QStringList lines = scheduleLines();
    ASSERT_GE(lines.size(), 3);
    // Index 1 because the comment line "; daily log" is index 0; the stamp is the fixed clock
    // time.
    EXPECT_TRUE(lines[1].endsWith("03/09/2026 08:00")) << qPrintable(lines[1]);
    EXPECT_FALSE(lines[2].contains("2026")) << qPrintable(lines[2]);
    EXPECT_TRUE(form.Timer1->isActive());

    // The next ticks of the day mail nothing more, also after the file is read again.
    form.Timer1_Timer();
    // Re-reading the file must keep the saved stamp, otherwise the entry would be due again and
    // mail twice.
    form.ReadAutoFile();
    form.Timer1_Timer();
    EXPECT_EQ(sender.sent.size(), 2u);
    EXPECT_TRUE(boxes().isEmpty()) << qPrintable(boxes().join('|'));
}

// The mail attaches the files the writer wrote: report files that turned up under another case of their names
// after the settings were read are the ones written and mailed.
TEST_F(AutoFrmTest, AReportIsMailedFromTheFilesItsWriterWrote)
{
    // These older files differ in case from the settings' report paths; the expected attachments
    // are these exact names, refreshed with today's record.
    dir.write("daily.txt", "an older report\r\n");
    dir.write("Daily.csv", "an older report\r\n");
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\n");
    AutoFrm form;
    startAndTick(form);
    ASSERT_EQ(sender.sent.size(), 1u) << qPrintable(boxes().join('|'));
    EXPECT_EQ(sender.sent[0].attachments, QStringList({dir.file("Daily.csv"), dir.file("daily.txt")}));
    EXPECT_TRUE(dir.read("daily.txt").contains("Orban, Tessa"));
    EXPECT_TRUE(dir.read("Daily.csv").contains("Orban, Tessa"));
}

// A task entry runs its batch file through the task's own runner, and its notice says whether the file was there.
TEST_F(AutoFrmTest, ATaskEntryRunsItsBatchFileAndMailsItsNotice)
{
    // Registers the same way as RecordingSender; it records the program path and reports success
    // without starting anything.
    struct RecordingStarter final : ProcessStarter {
        RecordingStarter() { setProcessStarter(this); }
        ~RecordingStarter() override { setProcessStarter(nullptr); }
        bool start(const QString& program, const QStringList&) override
        {
            started << program;
            return true;
        }
        QStringList started;
    } starter;
    // The batch file on disk is lower case, yet the path expected to start is ProgramDir plus
    // "M2Task.Bat".
    dir.write("m2task.bat", "true\n");
    // m5 has no batch file, so only m2 is started, but both entries still mail a notice.
    dir.write("GENREPORTS.TXT", "mo 7:30 m2 all qa1@localhost\r\nmo 7:30 m5 all qa2@localhost\r\n");
    AutoFrm form;
    startAndTick(form);
    EXPECT_EQ(starter.started, QStringList{program().settings.ProgramDir + "M2Task.Bat"});
    ASSERT_EQ(sender.sent.size(), 2u) << qPrintable(boxes().join('|'));
    EXPECT_EQ(sender.sent[0].to, "qa1@localhost");
    const QString today = " on " + FormatShortDate(kMonday);
    EXPECT_EQ(sender.sent[0].subject, "M2Task was run" + today);
    EXPECT_EQ(sender.sent[1].subject, "M5Task was not run: M5Task.Bat is missing" + today);
    EXPECT_TRUE(boxes().isEmpty()) << qPrintable(boxes().join('|'));
}

// Both entries are due, but the refused first mail shows an error box and stops the scheduler.
TEST_F(AutoFrmTest, AMailErrorHaltsTheSchedulerAfterTheStampIsSaved)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\nmo 7:45 daily all qa2@localhost\r\n");
    sender.refuse = true;
    AutoFrm form;
    startAndTick(form);
    EXPECT_EQ(boxes(), QStringList({" Error1 sending email to qa1@localhost"}));
    EXPECT_TRUE(form.SchedulerStopped);
    // The first entry is stamped even though its mail failed.
    EXPECT_TRUE(scheduleLines()[0].endsWith("03/09/2026 08:00"));
    // The second entry is not reached: the tick ends before it, with the timer off and Start offered.
    EXPECT_FALSE(scheduleLines()[1].contains("2026"));
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.StartBut->isEnabled());
}

TEST_F(AutoFrmTest, AnEntryWithoutAnActionHaltsWithItsMessage)
{
    dir.write("GENREPORTS.TXT", "mo 8:00\r\n");
    // The message appears even at 0:00:01, well before the entry's 8:00.
    Clock::setFixed(QDateTime(kMonday, QTime(0, 0, 1)));
    AutoFrm form;
    startAndTick(form);
    EXPECT_EQ(boxes(), QStringList({"No such case of report"}));
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.StartBut->isEnabled());
    EXPECT_TRUE(sender.sent.empty());
    // The line is written back unchanged, without a stamp.
    EXPECT_EQ(scheduleLines()[0], "mo 8:00");
}

TEST_F(AutoFrmTest, ABadLineStopsTheSchedulerAndPauseAndUndoGiveTheEditsBack)
{
    // The second line has "xx" where a day should be.
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\nxx 7:30 daily\r\n");
    AutoFrm form;
    form.Form_Load();
    // The message text has two spaces before the line number, and that is matched exactly.
    EXPECT_EQ(boxes(), QStringList({"Did not find a legitimate day in line  2"}));
    // The unread line is still there to be mended.
    EXPECT_TRUE(form.GenEdit->toPlainText().contains("xx 7:30 daily"));
    form.StartBut_Click();
    form.Timer1_Timer();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_FALSE(form.Timer1->isActive());

    // Pause stores 0 in AutoStartEmail and enables the box for editing.
    form.PauseBut_Click();
    EXPECT_EQ(program().settings.AutoStartEmail, 0);
    EXPECT_TRUE(form.GenEdit->isEnabled());
    const QString before = form.GenEdit->toPlainText();
    form.GenEdit->setPlainText(before + "one");
    form.GenEdit->setPlainText(before + "two");
    EXPECT_TRUE(form.SaveBut->isEnabled());
    // Undo reverts only the most recent change, from "two" back to "one".
    form.UndoBut_Click();
    EXPECT_EQ(form.GenEdit->toPlainText(), before + "one");
    form.SaveBut_Click();
    EXPECT_FALSE(form.changed());
    // Save ends the last line with CRLF.
    EXPECT_TRUE(dir.read("GENREPORTS.TXT").endsWith("one\r\n"));
}

TEST_F(AutoFrmTest, CancelWhileAnEntryMailsLetsThatEntryFinishAndRunsNoFurtherEntry)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\nmo 7:45 daily all qa2@localhost\r\n");
    // Heap-allocated and watched by a QPointer because Cancel schedules the window's deletion.
    QPointer<AutoFrm> form = new AutoFrm;
    form->Form_Load();
    form->StartBut_Click();
    // Clicks Cancel from inside the first send, while the tick is still handling the first entry.
    sender.during = [&form] { form->CancelBut_Click(); };
    form->Timer1_Timer();
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].to, "qa1@localhost");
    const QStringList lines = scheduleLines();
    EXPECT_TRUE(lines[0].endsWith("03/09/2026 08:00")) << qPrintable(lines[0]);
    EXPECT_FALSE(lines[1].contains("2026")) << qPrintable(lines[1]);
    EXPECT_EQ(program().settings.AutoStartEmail, 0);
    // Runs the deferred deletion queued by Cancel so the QPointer can turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "Cancel closes the window once the entry is done";
}

TEST_F(AutoFrmTest, TheCheckBoxesKeepTheAttachmentBitsAndHelpNamesAMissingFile)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\n");
    // 3 is body (1) plus csv (2). Clicking txt adds 4 and clicking body removes 1, giving 6.
    program().settings.EmailAttachFlags = 3;
    AutoFrm form;
    form.Form_Load();
    EXPECT_TRUE(form.AttachBodyCheck->isChecked());
    EXPECT_TRUE(form.AttachCsvFileCheck->isChecked());
    EXPECT_FALSE(form.AttachTxtFileCheck->isChecked());
    form.AttachTxtFileCheck->click();
    form.AttachBodyCheck->click();
    EXPECT_EQ(program().settings.EmailAttachFlags, 6);
    // Reloading from the file proves that each click saved the setting.
    LoadSettings(); // written at each click
    EXPECT_EQ(program().settings.EmailAttachFlags, 6);

    // With the help file gone, Help must show a warning that names the configured help path.
    QFile::remove(dir.file("HelpAutoGen.TXT"));
    form.HelpBut_Click();
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, " Error opening " + program().settings.AutoGenHelpPath);
    EXPECT_EQ(Dialogs::asked()[0].icon, Dialogs::Icon::Warning);
}

TEST_F(AutoFrmTest, AnEntryRunsOnlyOnceItsWholeMinuteSecondHasPassed)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\n");
    // Half a second past 7:30; the entry needs the clock past 7:30:00 with whole seconds.
    Clock::setFixed(QDateTime(kMonday, QTime(7, 30, 0, 500)));
    AutoFrm form;
    startAndTick(form);
    EXPECT_TRUE(sender.sent.empty()) << "7:30:00 and a half is not later than 7:30";
    Clock::setFixed(QDateTime(kMonday, QTime(7, 30, 1)));
    form.Timer1_Timer();
    EXPECT_EQ(sender.sent.size(), 1u);
    // The stamp is the current time truncated to the minute, here 07:30.
    EXPECT_TRUE(scheduleLines()[0].endsWith("03/09/2026 07:30")) << qPrintable(scheduleLines()[0]);
}

TEST_F(AutoFrmTest, SaveWritesEachEntryWithTheBlankAfterItsAddressAndEndsWithAnEmptyLine)
{
    // The schedule contains short forms ("mowefr", "exc", "da") and a comment line.
    dir.write("GENREPORTS.TXT", "mowefr 7:30 exc ALL boss@example.com\r\n; note\r\ntu 9:00 da all qa@localhost\r\n");
    AutoFrm form;
    form.Form_Load();
    const QString shown = form.GenEdit->toPlainText();
    form.SaveBut_Click();
    // Days are padded to 15 columns and the time to five characters, so the report starts at
    // column 22. Report names are expanded and padded to 12 and work groups to 9, while their case
    // is kept. A blank follows each address, comment lines stay as they are, and one empty line
    // ends the file.
    EXPECT_EQ(dir.read("GENREPORTS.TXT").toStdString(),
              "MoWeFr         07:30 Exception   ALL      boss@example.com \r\n"
              "; note\r\n"
              "Tu             09:00 DailyLog    all      qa@localhost \r\n"
              "\r\n");
    // Read back, the empty line is dropped again and the box shows the same schedule.
    form.ReadAutoFile();
    form.DisplayVars();
    EXPECT_EQ(form.GenEdit->toPlainText(), shown);
    EXPECT_EQ(form.schedule().size(), 3u);

    // Blanks at the very end of the text are still removed.
    form.GenEdit->setPlainText("tu 9:00 da   ");
    form.SaveBut_Click();
    EXPECT_EQ(dir.read("GENREPORTS.TXT").toStdString(), "tu 9:00 da\r\n");
}

TEST_F(AutoFrmTest, TabLeavesTheScheduleBoxAndEnterBreaksTheLine)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\n");
    AutoFrm form;
    form.Form_Load();
    // The window must be shown and active for key clicks to reach the box and move focus.
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.GenEdit->setFocus();
    form.GenEdit->moveCursor(QTextCursor::End);
    const QString before = form.GenEdit->toPlainText();
    // Tab must move the focus on and leave the text unchanged.
    QTest::keyClick(form.GenEdit, Qt::Key_Tab);
    EXPECT_EQ(form.GenEdit->toPlainText(), before) << "a Tab went into the schedule";
    EXPECT_NE(QApplication::focusWidget(), form.GenEdit) << "Tab stayed in the box";

    form.GenEdit->setFocus();
    // Return inserts a newline and keeps the focus in the box.
    QTest::keyClick(form.GenEdit, Qt::Key_Return);
    EXPECT_EQ(form.GenEdit->toPlainText(), before + "\n");
    EXPECT_EQ(QApplication::focusWidget(), form.GenEdit);
}

TEST_F(AutoFrmTest, TheHeadingsStandOverTheirColumnsOfTheWrittenForm)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\n");
    AutoFrm form;
    form.Form_Load();
    // An 80-character line gives the box a cursor position for every heading column up to 57.
    form.GenEdit->setPlainText(QString(80, u'x'));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The columns are 1-based, matching the padding written by Save, for example Time at 16 after
    // 15 day columns.
    const std::pair<const char*, int> columns[] = {{"Days", 1},       {"Time", 16},          {"Report", 22},
                                                   {"WorkGroup", 34}, {"Email Address", 43}, {"Last Executed", 57}};
    const QList<QLabel*> labels = form.findChildren<QLabel*>();
    for (const auto& [text, column] : columns) {
        QLabel* heading = nullptr;
        for (QLabel* label : labels) {
            if (label->text() == QLatin1String(text))
                heading = label;
        }
        ASSERT_NE(heading, nullptr) << text;
        EXPECT_EQ(heading->font().family(), form.GenEdit->font().family()) << text;
        QTextCursor at(form.GenEdit->document());
        // Converts the 1-based column to a 0-based character position.
        at.setPosition(column - 1);
        const int boxX = form.GenEdit->viewport()->mapTo(&form, form.GenEdit->cursorRect(at).topLeft()).x();
        const int headingX = heading->mapTo(&form, heading->contentsRect().topLeft()).x();
        // Each heading must start within one pixel of the x position of its column in the box.
        EXPECT_NEAR(headingX, boxX, 1) << text << " at column " << column;
        EXPECT_LT(heading->mapTo(&form, QPoint(0, heading->height())).y(), form.GenEdit->mapTo(&form, QPoint()).y() + 1)
            << text << " stands above the box";
    }
}

TEST_F(AutoFrmTest, TheWindowHasNoCloseButtonIgnoresACloseRequestAndShowsItsWholeCaption)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\n");
    // showWindow creates and shows the single window that openWindow later returns.
    QPointer<AutoFrm> form = AutoFrm::showWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.data()));
    // A window manager frames a window with a close button unless the window goes without a frame.
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    const QString caption = "Automatically generate and email reports";
    EXPECT_EQ(form->windowTitle(), caption);
    QLabel* bar = form->findChild<QLabel*>("CaptionBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), caption);
    // The window enforces its own minimum size, which must still fit the whole caption text.
    form->resize(100, 100); // as small as the window lets itself be made
    QCoreApplication::processEvents();
    EXPECT_GE(bar->contentsRect().width(), bar->fontMetrics().horizontalAdvance(caption)) << "the caption is cut";

    // A close request, as a window manager sends one, leaves the window open and the scheduler as it was.
    form->StartBut_Click();
    // close() returns false because the close event is ignored; the timer keeps running.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_EQ(AutoFrm::openWindow(), form.data());

    // With the admin check answering true, Cancel closes and deletes the window. The check is
    // cleared afterwards so later tests do not inherit it.
    AutoFrm::setAdminCheck([] { return true; });
    form->CancelBut_Click();
    AutoFrm::setAdminCheck({});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}
