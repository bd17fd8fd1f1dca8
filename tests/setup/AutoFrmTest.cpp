#include "setup/ui/AutoFrm.h"

#include "TestPaths.h"
#include "platform/Clock.h"
#include "platform/Mail.h"
#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

class RecordingSender final : public MailSender {
public:
    RecordingSender() { setMailSender(this); }
    ~RecordingSender() override { setMailSender(nullptr); }
    bool send(const MailMessage& message, QString* error) override
    {
        if (during)
            std::exchange(during, {})();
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

const QDate kMonday(2026, 3, 9);

class AutoFrmTest : public ::testing::Test {
protected:
    AutoFrmTest()
    {
        Dialogs::setNextAnswers({});
        QFile defaults(QStringLiteral(ESD_TEST_DATA_DIR "/SettingsWrittenWithDefaults.ini"));
        EXPECT_TRUE(defaults.open(QIODevice::ReadOnly));
        dir.write("KESTROVA.INI", defaults.readAll());
        LoadSettings();
        program().settings.EmailAttachFlags = 7;
        Clock::setFixed(QDateTime(kMonday, QTime(8, 0, 0)));
        dir.write("LOG.TXT", "Orban, Tessa        , M2-7               , 03/09/2026, 07:05:09, Wok, Lok, Rok, "
                             "05.67, 30.12, 50.45\r\n");
    }
    ~AutoFrmTest() override
    {
        Clock::reset();
        Dialogs::clearAnswers();
    }

    QStringList scheduleLines() const { return QString::fromLatin1(dir.read("GENREPORTS.TXT")).split("\r\n"); }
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

TEST_F(AutoFrmTest, ADueEntryMailsItsReportOnceAndItsStampIsSaved)
{
    dir.write("GENREPORTS.TXT", "; daily log\r\nmo-su 7:30 daily all qa1@localhost;qa2@localhost\r\n"
                                "mo-su 23:00 daily all qa3@localhost\r\n");
    AutoFrm form;
    form.Form_Load();
    EXPECT_FALSE(form.PauseBut->isEnabled());
    form.StartBut_Click();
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
    EXPECT_TRUE(lines[1].endsWith("03/09/2026 08:00")) << qPrintable(lines[1]);
    EXPECT_FALSE(lines[2].contains("2026")) << qPrintable(lines[2]);
    EXPECT_TRUE(form.Timer1->isActive());

    // The next ticks of the day mail nothing more, also after the file is read again.
    form.Timer1_Timer();
    form.ReadAutoFile();
    form.Timer1_Timer();
    EXPECT_EQ(sender.sent.size(), 2u);
    EXPECT_TRUE(boxes().isEmpty()) << qPrintable(boxes().join('|'));
}

TEST_F(AutoFrmTest, AMailErrorHaltsTheSchedulerAfterTheStampIsSaved)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\nmo 7:45 daily all qa2@localhost\r\n");
    sender.refuse = true;
    AutoFrm form;
    form.Form_Load();
    form.StartBut_Click();
    form.Timer1_Timer();
    EXPECT_EQ(boxes(), QStringList({" Error1 sending email to qa1@localhost"}));
    EXPECT_TRUE(form.SchedulerStopped);
    EXPECT_TRUE(scheduleLines()[0].endsWith("03/09/2026 08:00"));
    // The second entry is not reached: the tick ends before it, with the timer off and Start offered.
    EXPECT_FALSE(scheduleLines()[1].contains("2026"));
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.StartBut->isEnabled());
}

TEST_F(AutoFrmTest, AnEntryWithoutAnActionHaltsWithItsMessage)
{
    dir.write("GENREPORTS.TXT", "mo 8:00\r\n");
    Clock::setFixed(QDateTime(kMonday, QTime(0, 0, 1)));
    AutoFrm form;
    form.Form_Load();
    form.StartBut_Click();
    form.Timer1_Timer();
    EXPECT_EQ(boxes(), QStringList({"No such case of report"}));
    EXPECT_FALSE(form.Timer1->isActive());
    EXPECT_TRUE(form.StartBut->isEnabled());
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_EQ(scheduleLines()[0], "mo 8:00");
}

TEST_F(AutoFrmTest, ABadLineStopsTheSchedulerAndPauseAndUndoGiveTheEditsBack)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\nxx 7:30 daily\r\n");
    AutoFrm form;
    form.Form_Load();
    EXPECT_EQ(boxes(), QStringList({"Did not find a legitimate day in line  2"}));
    // The unread line is still there to be mended.
    EXPECT_TRUE(form.GenEdit->toPlainText().contains("xx 7:30 daily"));
    form.StartBut_Click();
    form.Timer1_Timer();
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_FALSE(form.Timer1->isActive());

    form.PauseBut_Click();
    EXPECT_EQ(program().settings.AutoStartEmail, 0);
    EXPECT_TRUE(form.GenEdit->isEnabled());
    const QString before = form.GenEdit->toPlainText();
    form.GenEdit->setPlainText(before + "one");
    form.GenEdit->setPlainText(before + "two");
    EXPECT_TRUE(form.SaveBut->isEnabled());
    form.UndoBut_Click();
    EXPECT_EQ(form.GenEdit->toPlainText(), before + "one");
    form.SaveBut_Click();
    EXPECT_FALSE(form.changed());
    EXPECT_TRUE(dir.read("GENREPORTS.TXT").endsWith("one\r\n"));
}

TEST_F(AutoFrmTest, CancelWhileAnEntryMailsLetsThatEntryFinishAndRunsNoFurtherEntry)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\nmo 7:45 daily all qa2@localhost\r\n");
    QPointer<AutoFrm> form = new AutoFrm;
    form->Form_Load();
    form->StartBut_Click();
    sender.during = [&form] { form->CancelBut_Click(); };
    form->Timer1_Timer();
    ASSERT_EQ(sender.sent.size(), 1u);
    EXPECT_EQ(sender.sent[0].to, "qa1@localhost");
    const QStringList lines = scheduleLines();
    EXPECT_TRUE(lines[0].endsWith("03/09/2026 08:00")) << qPrintable(lines[0]);
    EXPECT_FALSE(lines[1].contains("2026")) << qPrintable(lines[1]);
    EXPECT_EQ(program().settings.AutoStartEmail, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull()) << "Cancel closes the window once the entry is done";
}

TEST_F(AutoFrmTest, TheCheckBoxesKeepTheAttachmentBitsAndHelpNamesAMissingFile)
{
    dir.write("GENREPORTS.TXT", "mo 7:30 daily all qa1@localhost\r\n");
    program().settings.EmailAttachFlags = 3;
    AutoFrm form;
    form.Form_Load();
    EXPECT_TRUE(form.AttachBodyCheck->isChecked());
    EXPECT_TRUE(form.AttachCsvFileCheck->isChecked());
    EXPECT_FALSE(form.AttachTxtFileCheck->isChecked());
    form.AttachTxtFileCheck->click();
    form.AttachBodyCheck->click();
    EXPECT_EQ(program().settings.EmailAttachFlags, 6);
    LoadSettings(); // written at each click
    EXPECT_EQ(program().settings.EmailAttachFlags, 6);

    QFile::remove(dir.file("HelpAutoGen.TXT"));
    form.HelpBut_Click();
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, " Error opening " + program().settings.AutoGenHelpPath);
    EXPECT_EQ(Dialogs::asked()[0].icon, Dialogs::Icon::Warning);
}
