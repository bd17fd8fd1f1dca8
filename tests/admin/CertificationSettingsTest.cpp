/*
 * Tests the certification-expiration settings: the parser that turns a box's text into a 16-bit
 * whole number, and the form that shows these settings, checks its boxes and stores them on OK.
 * Each form test reloads the settings in SetUp and starts with no scripted dialog presses.
 * TearDown clears the presses, so none is left over for the next test. Passwords are checked
 * through hashPassword and verifyPassword and never compared as plain text. The last test runs the
 * whole command, with ModalDriver answering the modal form, and compares the settings file it
 * writes in the scratch directory with the lines the settings produce.
 */
#include "admin/CertificationSettings.h"
#include "admin/ui/CertExForm.h"

#include "platform/TextFile.h"
#include "platform/ui/Dialogs.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Blanks around the number and
// exponent form are accepted. 32767.5 rounds to 32768, which is outside the signed 16-bit range,
// so it gives no value, as 40000 does. Empty text, letters, or a number followed by letters also
// give no value.
TEST(CertificationSettingsTest, WholeNumbersRoundHalvesToEvenAndStayInRange)
{
    const struct {
        const char* text;
        std::optional<qint16> value;
    } cases[] = {{"2.5", 2},
                 {"3.5", 4},
                 {"-1", -1},
                 {" 30 ", 30},
                 {"1e3", 1000},
                 {"-32768", -32768},
                 {"32767", 32767},
                 {"32767.4", 32767},
                 {"", std::nullopt},
                 {"abc", std::nullopt},
                 {"40000", std::nullopt},
                 {"32767.5", std::nullopt},
                 {"12abc", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(wholeNumberSetting(c.text), c.value) << c.text;
}

class CertExFormTest : public ::testing::Test {
protected:
    // Reloading here keeps settings one test changed from reaching the next. The empty answer list
    // starts each test with no dialog presses queued.
    void SetUp() override
    {
        LoadSettings();
        Dialogs::setNextAnswers({});
    }
    void TearDown() override { Dialogs::clearAnswers(); }
    Settings& settings() { return program().settings; }

    ScratchDir dir;
    FakeMessages shown;
};

TEST_F(CertExFormTest, OpensWithTheSettingsAndNeverShowsTheStoredPassword)
{
    // Access 1 and 2 select their own radio buttons. Access 0 and every other value tried, here 5
    // and -1, select the third button.
    const struct {
        qint16 access;
        const char* selected;
    } cases[] = {
        {0, "CertExRadio3"}, {1, "CertExRadio1"}, {2, "CertExRadio2"}, {5, "CertExRadio3"}, {-1, "CertExRadio3"}};
    settings().CertWarningDays = -1;
    settings().CertWarningInterval = 30;
    for (const auto& c : cases) {
        settings().ExpiredCertAccess = c.access;
        CertExForm form;
        EXPECT_EQ(form.windowTitle(), "Certificatiion Expiration Notification Configuration");
        EXPECT_TRUE(form.findChild<QRadioButton*>(c.selected)->isChecked()) << c.access;
        EXPECT_EQ(form.CertExEdit1->text(), "-1");
        EXPECT_EQ(form.CertExEdit2->text(), "30");
        EXPECT_TRUE(form.CertExEdit3->text().isEmpty());
        EXPECT_TRUE(form.CertExCancelBut->isDefault());
    }
    // A stored hash is never put in the box: the box shows a mask of eight stars, while with no
    // password stored it stays empty.
    settings().ExpiredCertPassword = hashPassword("Super1").value();
    CertExForm form;
    EXPECT_EQ(form.CertExEdit3->text(), "********");
}

TEST_F(CertExFormTest, PasswordBoxKeepsEmptiesOrReplacesTheStoredPassword)
{
    const QString stored = hashPassword("Super1").value();
    // Leaving the mask keeps the stored hash unchanged, emptying the box clears the password, and
    // typing stores a new hash that verifies against the typed text.
    const struct {
        const char* name;
        const char* typed; // nullptr: left at the mask
        const char* verifies;
    } cases[] = {{"left at the mask", nullptr, "Super1"}, {"emptied", "", ""}, {"typed", "Next2", "Next2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings().ExpiredCertPassword = stored;
        CertExForm form;
        if (c.typed)
            form.CertExEdit3->setText(c.typed);
        form.CertExOKBut->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
        const QString now = settings().ExpiredCertPassword;
        EXPECT_TRUE(verifyPassword(now, c.verifies));
        EXPECT_EQ(now == stored, c.typed == nullptr);
        // Whatever is stored and not empty must be a hash, never the typed text itself.
        EXPECT_EQ(isHashedPassword(now), !now.isEmpty());
    }
    // With no password stored, the mask's own text typed is a new password like any other.
    settings().ExpiredCertPassword.clear();
    CertExForm form;
    form.CertExEdit3->setText("********");
    form.CertExOKBut->click();
    EXPECT_TRUE(verifyPassword(settings().ExpiredCertPassword, "********"));
}

// In password echo mode, text() holds the characters typed while displayText() shows one star for
// each, five for a five-letter password.
TEST_F(CertExFormTest, ThePasswordBoxShowsStarsForWhatIsTyped)
{
    settings().ExpiredCertPassword.clear();
    CertExForm form;
    QTest::keyClicks(form.CertExEdit3, "Next2");
    EXPECT_EQ(form.CertExEdit3->text(), "Next2");
    EXPECT_EQ(form.CertExEdit3->displayText(), "*****");
    EXPECT_EQ(form.CertExEdit3->echoMode(), QLineEdit::Password);
    // The mask of a stored password looks the same as any typed text.
    settings().ExpiredCertPassword = hashPassword("Super1").value();
    CertExForm stored;
    EXPECT_EQ(stored.CertExEdit3->displayText(), "********");
}

// Both day boxes round halves to even as the parser test shows, giving 2 and 4. Radio button 2
// stores access 2, an empty password is accepted with it, and no dialog is asked.
TEST_F(CertExFormTest, OkStoresTheBoxesAndOptionTwoWithAnEmptyPassword)
{
    CertExForm form;
    form.CertExEdit1->setText("2.5");
    form.CertExEdit2->setText("3.5");
    form.CertExRadio2->setChecked(true);
    form.CertExOKBut->click();
    EXPECT_EQ(settings().CertWarningDays, 2);
    EXPECT_EQ(settings().CertWarningInterval, 4);
    EXPECT_EQ(settings().ExpiredCertAccess, 2);
    EXPECT_TRUE(settings().ExpiredCertPassword.isEmpty());
    EXPECT_TRUE(Dialogs::asked().empty());
}

// Each case has one bad box and expects one message, which the queued OK press answers. The form
// stays open and all four settings keep the zeros loaded in SetUp.
TEST_F(CertExFormTest, BadBoxIsRefusedAndNothingIsStored)
{
    const struct {
        const char* days;
        const char* interval;
        const char* password;
        const char* message;
    } cases[] = {
        {"", "7", "", "The days before the expiration date must be a whole number from -32768 to 32767."},
        {"30", "40000", "", "The interval of days must be a whole number from -32768 to 32767."},
        {"30", "7", "a,b", "The password may not contain a comma."},
        {"30", "7", "!QgAqQt!", "That text cannot be used as a password."},
        {"30", "7", " pw", "The password may not begin or end with a blank."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
        CertExForm form;
        form.show();
        form.CertExEdit1->setText(c.days);
        form.CertExEdit2->setText(c.interval);
        form.CertExEdit3->setText(c.password);
        form.CertExRadio1->setChecked(true);
        form.CertExOKBut->click();
        // ASSERT stops the case before asked()[0] is read when no message was shown.
        ASSERT_EQ(Dialogs::asked().size(), 1u);
        EXPECT_EQ(Dialogs::asked()[0].text, c.message);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(settings().CertWarningDays, 0);
        EXPECT_EQ(settings().CertWarningInterval, 0);
        EXPECT_EQ(settings().ExpiredCertAccess, 0);
        EXPECT_TRUE(settings().ExpiredCertPassword.isEmpty());
    }
}

TEST_F(CertExFormTest, CommandWritesTheSettingsFileAlsoAfterCancel)
{
    // The handler types 99 and then cancels, so the days stay 0. The settings file is still
    // written, and it must equal the encoded lines of the unchanged settings. pending() of 0
    // checks that no handler is left waiting.
    ModalDriver driver;
    driver.on<CertExForm>([](CertExForm* w) {
        w->CertExEdit1->setText("99");
        w->CertExRadio1->setChecked(true);
        w->CertExCancelBut->click();
    });
    runCertificationSettings(nullptr);
    EXPECT_EQ(driver.pending(), 0);
    EXPECT_EQ(settings().CertWarningDays, 0);
    EXPECT_EQ(settings().ExpiredCertAccess, 0);
    EXPECT_EQ(dir.read("KESTROVA.INI"), encodeTextLines(settingsFileLines(settings())));
}

} // namespace
