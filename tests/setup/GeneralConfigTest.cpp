/*
 * Tests the general configuration in three parts. First, how storeGeneralChoices turns the texts
 * and check boxes of GeneralChoices into Settings. Second, how numberOfBox reads numbers under the
 * default locale. Third, how the Configform window shows the settings, sets the tester port's DTR
 * line on OK and picks the printer font through a font dialog hook. The store path is
 * loadGeneralChoices, then edits, then storeGeneralChoices, whose ConfigOutcome carries the
 * messages to show and whether anything was stored. The fixture queues no dialog answers, and on
 * teardown it clears the answers, removes the font hook and restores the US English default
 * locale, because tests change all three.
 */
#include "setup/GeneralConfig.h"
#include "setup/ui/Configform.h"

#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "reports/ui/DialogForm.h"
#include "support/FakeSerialPort.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

class GeneralConfigTest : public ::testing::Test {
protected:
    GeneralConfigTest() { Dialogs::setNextAnswers({}); }
    // Restores each piece of shared state a test may have changed, so the next test starts from
    // the same answers, hook and locale.
    ~GeneralConfigTest() override
    {
        Dialogs::clearAnswers();
        DialogForm::setFontDialogHook({});
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    Settings& s() { return program().settings; }
    ScratchDir dir;
};

TEST_F(GeneralConfigTest, StoreRulesOfTheBoxes)
{
    using Type = std::function<void(GeneralChoices&)>;
    using Holds = std::function<bool(const Settings&)>;
    // Each case edits one field of the freshly loaded choices, then checks the resulting settings
    // and the message expected, which is either none or exactly one. A case whose name contains
    // 'refused' must also report that nothing was stored.
    const struct Case {
        const char* what;
        Type type;
        Holds holds;
        const char* message; // the one box shown, or nothing
    } cases[] = {
        {"port halves go to even", [](GeneralChoices& c) { c.comPort = "2.5"; },
         [](const Settings& s) { return s.ComboComport == 2; }, nullptr},
        {"port 3.5", [](GeneralChoices& c) { c.comPort = " 3.5 "; },
         [](const Settings& s) { return s.ComboComport == 4; }, nullptr},
        {"port no number keeps the old port", [](GeneralChoices& c) { c.comPort = "abc"; },
         [](const Settings& s) { return s.ComboComport == 3; }, nullptr},
        {"port 40000 is refused", [](GeneralChoices& c) { c.comPort = "40000"; },
         [](const Settings& s) { return s.ComboComport == 3 && s.CompanyName == "Old"; },
         "The Comm Port: box must hold a number from -32768 to 32767."},
        {"font size as typed", [](GeneralChoices& c) { c.printerFontSize = "8.25"; },
         [](const Settings& s) { return s.PrinterFontSize == 8.25f; }, nullptr},
        {"font size no number keeps the old one", [](GeneralChoices& c) { c.printerFontSize = "big"; },
         [](const Settings& s) { return s.PrinterFontSize == 9.0f; }, nullptr},
        {"font size 0 is refused", [](GeneralChoices& c) { c.printerFontSize = "0"; },
         [](const Settings& s) { return s.PrinterFontSize == 9.0f && s.CompanyName == "Old"; },
         "The Printer Font Size: box must hold a number greater than 0."},
        {"font size beyond a single is refused", [](GeneralChoices& c) { c.printerFontSize = "1e39"; },
         [](const Settings& s) { return s.PrinterFontSize == 9.0f; },
         "The Printer Font Size: box must hold a number greater than 0."},
        {"an empty font name keeps the old one", [](GeneralChoices& c) { c.printerFontName = ""; },
         [](const Settings& s) { return s.PrinterFontName == "Courier"; }, nullptr},
        {"tag type rounds", [](GeneralChoices& c) { c.tagType = "1.5"; },
         [](const Settings& s) { return s.TagType == 2; }, nullptr},
        {"tag type no number is 0", [](GeneralChoices& c) { c.tagType = "x"; },
         [](const Settings& s) { return s.TagType == 0; }, nullptr},
        {"tag type 3 is refused", [](GeneralChoices& c) { c.tagType = "3"; },
         [](const Settings& s) { return s.TagType == 1; },
         "The Print a tag of type: box must hold a number from 0 to 2."},
        {"password time rounds", [](GeneralChoices& c) { c.passwordExpiration = "12.5"; },
         [](const Settings& s) { return s.PasswordExpireMinutes == 12; }, nullptr},
        {"password time no number is 0", [](GeneralChoices& c) { c.passwordExpiration = ""; },
         [](const Settings& s) { return s.PasswordExpireMinutes == 0; }, nullptr},
        {"password time 99999 is refused", [](GeneralChoices& c) { c.passwordExpiration = "99999"; },
         [](const Settings& s) { return s.PasswordExpireMinutes == 5; },
         "The Password expire time: box must hold a number from -32768 to 32767."},
        {"retest 45 is 30", [](GeneralChoices& c) { c.retestTime = "45"; },
         [](const Settings& s) { return s.SecondsToRetest == 30; }, nullptr},
        {"retest -5 is 0", [](GeneralChoices& c) { c.retestTime = "-5"; },
         [](const Settings& s) { return s.SecondsToRetest == 0; }, nullptr},
        {"retest abc is 0", [](GeneralChoices& c) { c.retestTime = "abc"; },
         [](const Settings& s) { return s.SecondsToRetest == 0; }, nullptr},
        {"retest 1e9 is 30", [](GeneralChoices& c) { c.retestTime = "1e9"; },
         [](const Settings& s) { return s.SecondsToRetest == 30; }, nullptr},
        {"retest 2.5 is 2", [](GeneralChoices& c) { c.retestTime = "2.5"; },
         [](const Settings& s) { return s.SecondsToRetest == 2; }, nullptr},
        {"company comma becomes a blank", [](GeneralChoices& c) { c.companyName = "Acme, Inc."; },
         [](const Settings& s) { return s.CompanyName == "Acme  Inc."; },
         "Sorry, commas are not allowed in the company name."},
        {"welcome comma", [](GeneralChoices& c) { c.welcome = "Hi,there"; },
         [](const Settings& s) { return s.WelcomeMessage == "Hi there"; },
         "Sorry, commas are not allowed in the welcome message."},
        {"scan badge comma", [](GeneralChoices& c) { c.scanBadge = "Scan,now"; },
         [](const Settings& s) { return s.ScanBadgeMessage == "Scan now"; },
         "Sorry, commas are not allowed in the scan badge message."},
        {"ignored workgroup comma", [](GeneralChoices& c) { c.ignoreWorkGroup = "A,B"; },
         [](const Settings& s) { return s.IgnoreWorkGroup == "A B"; },
         "Sorry, commas are not allowed in the ignore workgroup."},
        {"font name comma", [](GeneralChoices& c) { c.printerFontName = "Mono,Bold"; },
         [](const Settings& s) { return s.PrinterFontName == "Mono Bold"; },
         "Sorry, commas are not allowed in the printer font name."},
        {"viewer path comma is refused", [](GeneralChoices& c) { c.altViewer = "/usr/bin/a,b"; },
         [](const Settings& s) { return s.AlternateViewerPath == "/usr/bin/view"; },
         "Sorry, commas are not allowed in the alternate viewer program path."},
        {"a line end becomes a blank", [](GeneralChoices& c) { c.companyName = "Acme\nWest"; },
         [](const Settings& s) { return s.CompanyName == "Acme West"; }, nullptr},
        {"check boxes", [](GeneralChoices& c) { c.allowOfflineTesting = c.showFailedExceptions = true; },
         [](const Settings& s) { return s.AllowOfflineTesting == -1 && s.ShowFailedExceptions == "1"; }, nullptr},
        {"check boxes cleared", [](GeneralChoices&) {},
         [](const Settings& s) { return s.AllowOfflineTesting == 0 && s.ShowFailedExceptions == "0"; }, nullptr},
    };
    // The settings are reset before each case to port 3, font Courier 9, tag 1, password 5 and
    // company 'Old'. So 'abc' for the port shows the kept 3, and the refused port case finds 'Old'
    // intact, proving that a refusal stores no field at all. Ports round halves to even (2.5→2,
    // 3.5→4). Tag 1.5 gives 2, password 12.5 gives 12, and retest 45 or 1e9 gives 30, -5 or 'abc'
    // gives 0, and 2.5 gives 2.
    for (const Case& c : cases) {
        s().CompanyName = "Old";
        s().ComboComport = 3;
        s().PrinterFontSize = 9.0f;
        s().PrinterFontName = "Courier";
        s().TagType = 1;
        s().PasswordExpireMinutes = 5;
        s().AlternateViewerPath = "/usr/bin/view";
        // Set checked beforehand so the 'check boxes cleared' case shows that unchecked boxes
        // store 0 and "0", not the old -1 and "False".
        s().AllowOfflineTesting = -1;
        s().ShowFailedExceptions = "False";
        GeneralChoices choices = loadGeneralChoices(s());
        // Cleared after loading so every case starts with both boxes unchecked. Only the 'check
        // boxes' case ticks them, which stores -1 and "1".
        choices.allowOfflineTesting = false;
        choices.showFailedExceptions = false;
        c.type(choices);
        const ConfigOutcome out = storeGeneralChoices(choices, s());
        EXPECT_TRUE(c.holds(s())) << c.what;
        EXPECT_EQ(out.messages, c.message ? QStringList{c.message} : QStringList{}) << c.what;
        // The refused inputs are: port 40000 (outside -32768..32767), font size 0 or 1e39, tag
        // type 3, password time 99999, and a comma in the viewer path. A comma in the other texts
        // becomes a blank, with a message, and the choices are still stored.
        EXPECT_EQ(out.stored, !QString(c.what).contains("refused")) << c.what;
    }
}

TEST_F(GeneralConfigTest, NumbersReadWithTheLocalesDecimalSign)
{
    // Under German the comma is the decimal sign, yet a dot still reads. A thousands dot together
    // with a decimal comma is no number.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(numberOfBox("7,5"), 7.5);
    EXPECT_EQ(numberOfBox(" 7.5 "), 7.5);
    EXPECT_EQ(numberOfBox("1.000,5"), std::nullopt); // no thousands separator
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Under US English a comma is no decimal sign, an exponent reads, and trailing words make the
    // text no number.
    EXPECT_EQ(numberOfBox("7,5"), std::nullopt);
    EXPECT_EQ(numberOfBox("-2.5e1"), -25.0);
    EXPECT_EQ(numberOfBox("3 ports"), std::nullopt);
}

TEST_F(GeneralConfigTest, WindowShowsItsSettingsWithTheirLabelsAndNotes)
{
    s().ComboComport = 2;
    s().PrinterFontSize = 7.5f;
    s().SecondsToRetest = 10;
    s().AllowOfflineTesting = -1;
    // The text "True" shows as a checked box, just as -1 does for offline testing.
    s().ShowFailedExceptions = "True";
    // nullptr means no tester port.
    Configform form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Configuration Window");
    EXPECT_EQ(form.ComPortTextBox->text(), "2");
    EXPECT_EQ(form.PrinterFontSizeTextBox->text(), "7.5");
    // The font name shows in a label rather than an editable box; it changes through the font
    // button.
    EXPECT_EQ(form.PrinterFontNameLabel->text(), "Courier");
    EXPECT_EQ(form.RetestTimeText->text(), "10");
    EXPECT_TRUE(form.AllowOfflineTestingCheck->isChecked());
    EXPECT_TRUE(form.ShowFailedExceptionsCheck->isChecked());
    // Gathers the text of every label and button, so each expected caption only has to appear
    // somewhere on the form. The tag note must match exactly, including its run of blanks.
    QStringList texts;
    for (QLabel* l : form.findChildren<QLabel*>())
        texts << l->text();
    for (QAbstractButton* b : form.findChildren<QAbstractButton*>())
        texts << b->text();
    for (const char* expected :
         {"Company Name:",
          "Comm Port:",
          "( Usually 1-4 depending on which comm board.)",
          "Printer Font Size:",
          "( Typically 7.5 , and set Landscape mode for monthly report.)",
          "Printer Font Name:",
          "Change Font Name",
          "Ignore workgroup:",
          "(The workgroup ID that will be ignored by exception reports.)",
          "Print a tag of type:",
          "( Prints a tag when an employee passes, 0 for none, 1 for S600,                      2 for generic.)",
          "Password expire time:",
          "( minutes.  0 = infinite.)",
          "Alt. viewer program",
          "Max retest time:",
          "( seconds.  0 = infinite.)",
          "Welcome message",
          "Scan badge message",
          "Allow offline testing",
          "( Will not charge battery and will allow unauthorized door entry)",
          "Show failures only on exception reports.",
          "OK",
          "Cancel"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
}

TEST_F(GeneralConfigTest, OkSetsTheDtrLineOfTheOpenTesterPort)
{
    FakeSerialPort port;
    ASSERT_TRUE(port.open());
    // Checking offline testing drops DTR and clearing it raises DTR. Each OK on the open port
    // changes the line once, two changes in all.
    for (const bool offline : {true, false}) {
        Configform form(&port);
        form.AllowOfflineTestingCheck->setChecked(offline);
        form.OKBut->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(port.dtr, !offline) << offline;
    }
    EXPECT_EQ(port.dtrChanges.size(), 2u);

    // A closed port only gets the setting; a refused OK changes nothing and the window stays.
    port.close();
    // With the port closed, OK still stores the setting (-1) but makes no DTR change.
    Configform closed(&port);
    closed.AllowOfflineTestingCheck->setChecked(true);
    closed.OKBut->click();
    EXPECT_EQ(s().AllowOfflineTesting, -1);
    EXPECT_EQ(port.dtrChanges.size(), 2u);
    // Tag type 7 is refused: the window is not accepted, AllowOfflineTesting keeps -1 though its
    // box was cleared, and one dialog names the tag box.
    Configform refused(&port);
    refused.AllowOfflineTestingCheck->setChecked(false);
    refused.TagText->setText("7");
    refused.OKBut->click();
    EXPECT_NE(refused.result(), QDialog::Accepted);
    EXPECT_EQ(s().AllowOfflineTesting, -1);
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_TRUE(Dialogs::asked()[0].text.contains("Print a tag of type:"));
}

TEST_F(GeneralConfigTest, FontDialogFillsTheLabelAndOnlyOkStoresIt)
{
    s().PrinterFontName = "Courier";
    s().PrinterFontSize = 7.5f;
    QFont offered;
    // The hook stands in for the font dialog: it records the font offered and returns a choice, or
    // an empty optional for cancel.
    DialogForm::setFontDialogHook([&](const QFont& initial) {
        offered = initial;
        return std::optional<QFont>(QFont("Liberation Mono", 12));
    });
    {
        Configform form(nullptr);
        form.ChangeFontNameBut->click();
        // The dialog starts from the stored family and size.
        EXPECT_EQ(offered.family(), "Courier");
        EXPECT_EQ(offered.pointSizeF(), 7.5);
        EXPECT_EQ(form.PrinterFontNameLabel->text(), "Liberation Mono");
        // Choosing a font also shows one prompt about the font name and landscape mode.
        ASSERT_EQ(Dialogs::asked().size(), 1u);
        EXPECT_EQ(Dialogs::asked()[0].text, "Please enter the printer Font Name (Courier or fixed width font) for the "
                                            "report. Setup printer for landscape mode.");
        // Cancel discards the choice, so the stored name stays Courier.
        form.CancelBut->click();
        EXPECT_EQ(s().PrinterFontName, "Courier");
    }
    Configform form(nullptr);
    DialogForm::setFontDialogHook([](const QFont&) { return std::optional<QFont>(); });
    // Queues no answers again. The earlier prompt stays in asked(), so this click's message is
    // entry 1.
    Dialogs::setNextAnswers({});
    form.ChangeFontNameBut->click();
    // An empty result shows only the cancel message, two entries in all, and the label keeps
    // Courier.
    ASSERT_EQ(Dialogs::asked().size(), 2u);
    EXPECT_EQ(Dialogs::asked()[1].text, " Cancel pressed or error");
    EXPECT_EQ(form.PrinterFontNameLabel->text(), "Courier");
    // The chosen font sets no size, yet after OK the stored size stays 7.5: only the family is
    // taken from the choice.
    DialogForm::setFontDialogHook([](const QFont&) { return std::optional<QFont>(QFont("Liberation Mono")); });
    form.ChangeFontNameBut->click();
    form.OKBut->click();
    EXPECT_EQ(s().PrinterFontName, "Liberation Mono");
    EXPECT_EQ(s().PrinterFontSize, 7.5f);
}

} // namespace
