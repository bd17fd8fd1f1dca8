/*
 * Tests AdminLogin::CheckPassWord, which asks for the admin password in a PassForm unless no
 * password is set or the admin is already logged in, and tests its minute timer, which ends the
 * login. Each test stores the hash of "Boss7". ModalDriver plays queued PassForm steps in order,
 * one per prompt, and Dialogs records every message box. A login lasts until logOut, or until the
 * timer counts PasswordMinutesLeft down to zero. Each successful check restarts that count.
 */
#include "station/ui/AdminLogin.h"

#include "platform/ui/Dialogs.h"
#include "records/Passwords.h"
#include "records/Program.h"
#include "records/ui/PassForm.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class AdminLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the hash is stored, so tests type the plain text. value() requires hashing to
        // succeed before any test runs.
        program().settings.AdminPassword = hashPassword("Boss7").value();
        Dialogs::setNextAnswers({});
    }
    void TearDown() override { Dialogs::clearAnswers(); }

    /** The next password window gets `text` and OK. */
    void typeNext(const QString& text)
    {
        // The keys go into the password box, and Return ends the window the way OK does. Each call
        // queues one step, used by the next prompt.
        driver.on<PassForm>([text](PassForm* w) {
            QTest::keyClicks(w->PassEdit, text);
            QTest::keyClick(w->PassEdit, Qt::Key_Return);
        });
    }
    void cancelNext()
    {
        // Queues a step that presses Cancel in the next password window.
        driver.on<PassForm>([](PassForm* w) { w->PassCancelBut->click(); });
    }

    ScratchDir dir;
    ModalDriver driver;
    AdminLogin login;
};

// With no password set, every check passes without a prompt or message. The timer starts only once
// PasswordExpireMinutes is nonzero, and five ticks of a 5-minute count stop it.
TEST_F(AdminLoginTest, NoPasswordSetPassesWithoutAsking)
{
    program().settings.AdminPassword.clear();
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_TRUE(program().AdminLoggedIn);
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_FALSE(login.PasswordExpirationTimer->isActive());

    program().settings.PasswordExpireMinutes = 5;
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_TRUE(login.PasswordExpirationTimer->isActive());
    EXPECT_EQ(login.PasswordMinutesLeft, 5);
    for (int i = 0; i < 5; ++i)
        login.PasswordExpirationTimer_Timer();
    EXPECT_FALSE(login.PasswordExpirationTimer->isActive());
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_TRUE(Dialogs::asked().empty());
}

// A logged-in check does not prompt. After logOut, the next check prompts again, and Cancel
// refuses it.
TEST_F(AdminLoginTest, RightPasswordLogsInUntilLockedAgain)
{
    typeNext("Boss7");
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_TRUE(program().AdminLoggedIn);
    // Logged in: no second prompt (the driver has no step left for one, and would fail the test).
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_FALSE(login.PasswordExpirationTimer->isActive());

    AdminLogin::logOut();
    cancelNext();
    EXPECT_FALSE(login.CheckPassWord());
    EXPECT_EQ(driver.pending(), 0);
}

// A stored password that is not a hash is compared as plain text.
TEST_F(AdminLoginTest, OlderPlainPasswordStillWorks)
{
    program().settings.AdminPassword = "boss";
    typeNext("boss");
    EXPECT_TRUE(login.CheckPassWord());
}

// A wrong password shows an OK/Cancel box, and OK opens a second prompt, where the right password
// logs in.
TEST_F(AdminLoginTest, WrongPasswordThenOkThenRightOne)
{
    typeNext("boss7");
    typeNext("Boss7");
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_TRUE(program().AdminLoggedIn);
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, "The password is incorrect.  Please try again.");
    EXPECT_EQ(Dialogs::asked()[0].buttons, Dialogs::Buttons::OkCancel);
}

// Cancel on the wrong-password box refuses the check and leaves the admin logged out, so the next
// check prompts again.
TEST_F(AdminLoginTest, WrongPasswordThenCancelRefusesAndAsksNextTime)
{
    typeNext("nope");
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Cancel)});
    EXPECT_FALSE(login.CheckPassWord());
    EXPECT_FALSE(program().AdminLoggedIn);

    typeNext("Boss7");
    EXPECT_TRUE(login.CheckPassWord());
}

// Passwords are compared case-sensitively.
TEST_F(AdminLoginTest, PasswordInAnotherCaseFails)
{
    typeNext("BOSS7");
    EXPECT_FALSE(login.CheckPassWord());
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    // No answer was given: the box is answered as if escaped, which is its Cancel.
    EXPECT_TRUE(Dialogs::asked()[0].unanswered);
    EXPECT_EQ(Dialogs::asked()[0].answer.button, Dialogs::Button::Cancel);
    EXPECT_FALSE(program().AdminLoggedIn);
}

// Cancel in the password window refuses without showing a message box.
TEST_F(AdminLoginTest, CancelInThePasswordWindowRefuses)
{
    cancelNext();
    EXPECT_FALSE(login.CheckPassWord());
    EXPECT_TRUE(Dialogs::asked().empty());
}

// The count restarts at each successful check: checks at minute 0 and 1.5 of a 2-minute limit last to 3.5.
TEST_F(AdminLoginTest, LogInEndsAfterTheMinutesOfTheLastCheck)
{
    // The timer ticks once a minute. A successful check resets PasswordMinutesLeft to the limit
    // without stopping the timer.
    program().settings.PasswordExpireMinutes = 2;
    typeNext("Boss7");
    ASSERT_TRUE(login.CheckPassWord());
    EXPECT_EQ(login.PasswordExpirationTimer->interval(), 60000);
    EXPECT_TRUE(login.PasswordExpirationTimer->isActive());
    login.PasswordExpirationTimer_Timer(); // minute 1
    ASSERT_TRUE(login.CheckPassWord());    // minute 1.5, no prompt
    EXPECT_EQ(login.PasswordMinutesLeft, 2);
    login.PasswordExpirationTimer_Timer(); // minute 2.5
    EXPECT_TRUE(program().AdminLoggedIn);
    login.PasswordExpirationTimer_Timer(); // minute 3.5
    EXPECT_FALSE(program().AdminLoggedIn);
    EXPECT_FALSE(login.PasswordExpirationTimer->isActive());

    cancelNext();
    EXPECT_FALSE(login.CheckPassWord());
    EXPECT_EQ(driver.pending(), 0);
}

// Setting the limit to 0 after login neither stops nor refills the running count, so the remaining
// 2 ticks still log the admin out.
TEST_F(AdminLoginTest, LoweringTheLimitToZeroKeepsARunningCount)
{
    program().settings.PasswordExpireMinutes = 2;
    typeNext("Boss7");
    ASSERT_TRUE(login.CheckPassWord());
    program().settings.PasswordExpireMinutes = 0;
    login.PasswordExpirationTimer_Timer();
    EXPECT_TRUE(program().AdminLoggedIn);
    login.PasswordExpirationTimer_Timer();
    EXPECT_FALSE(program().AdminLoggedIn);
}

// A tick while the prompt is open does not block the right password, and the count restarts at 1
// after it.
TEST_F(AdminLoginTest, ExpiryWhileThePasswordIsTypedStillLetsTheRightOneIn)
{
    program().settings.PasswordExpireMinutes = 1;
    driver.on<PassForm>([this](PassForm* w) {
        QTest::keyClicks(w->PassEdit, "Boss7");
        login.PasswordExpirationTimer_Timer();
        w->PassOKBut->click();
    });
    EXPECT_TRUE(login.CheckPassWord());
    EXPECT_TRUE(program().AdminLoggedIn);
    EXPECT_EQ(login.PasswordMinutesLeft, 1);
}

// reset() stops a running timer and refills the count from the settings.
TEST_F(AdminLoginTest, StartUpStateHasTheFullCountAndTheTimerOff)
{
    program().settings.PasswordExpireMinutes = 7;
    login.PasswordExpirationTimer->start(60000);
    login.reset();
    EXPECT_EQ(login.PasswordMinutesLeft, 7);
    EXPECT_FALSE(login.PasswordExpirationTimer->isActive());
}

} // namespace
