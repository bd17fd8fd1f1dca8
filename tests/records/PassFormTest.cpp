/*
 * Checks the password window and PassForm::ask, which shows the window modally and returns the
 * typed text, or nullopt when the window is cancelled. ModalDriver runs a handler on each PassForm
 * as it opens, so every case types and answers from inside the modal loop while ask is still
 * waiting. The last test checks that the program-wide state keeps no copy of a typed password,
 * however the window was closed.
 */
#include "records/ui/PassForm.h"

#include "records/Program.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// This text is typed as an ordinary password in the last Answers case, where ask must hand it back
// unchanged rather than treat it as a cancel.
const QString kCancel = "!QgAqQt!";

class PassFormTest : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(PassFormTest, TheDesign)
{
    PassForm w;
    EXPECT_EQ(w.windowTitle(), "Password");
    EXPECT_EQ(w.PassFormLabel->text(), "Please enter the password.");
    EXPECT_EQ(w.PassEdit->echoMode(), QLineEdit::Password);
    // The window must offer no close, minimise or maximise buttons, so it can only be left through
    // its own buttons or keys.
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
    // The object names must match the member pointers, since lookup by name must find the same
    // widgets.
    EXPECT_EQ(w.findChild<QLineEdit*>("PassEdit"), w.PassEdit);
    EXPECT_EQ(w.findChild<QPushButton*>("PassOKBut"), w.PassOKBut);
    EXPECT_EQ(w.findChild<QPushButton*>("PassCancelBut"), w.PassCancelBut);
}

// What the caller gets back for each way of answering.
TEST_F(PassFormTest, Answers)
{
    // An empty QString means OK with nothing typed, which is distinct from nullopt, meaning
    // cancelled.
    const struct {
        const char* name;
        std::function<void(PassForm*)> answer;
        std::optional<QString> result;
    } cases[] = {
        {"typed and Enter",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             QTest::keyClick(w->PassEdit, Qt::Key_Return);
         },
         QString("abc")},
        {"OK at once", [](PassForm* w) { w->PassOKBut->click(); }, QString("")},
        {"typed, erased, OK",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(w->PassEdit, Qt::Key_Backspace);
             w->PassOKBut->click();
         },
         QString("")},
        {"typed, Cancel",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             w->PassCancelBut->click();
         },
         std::nullopt},
        {"typed, Esc",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             QTest::keyClick(w->PassEdit, Qt::Key_Escape);
         },
         std::nullopt},
        {"the cancel marker typed is no Cancel",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, kCancel);
             w->PassOKBut->click();
         },
         kCancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt is read while the window is up, to check that ask puts its argument into the
        // label.
        QString prompt;
        ModalDriver driver;
        driver.on<PassForm>([&](PassForm* w) {
            prompt = w->PassFormLabel->text();
            c.answer(w);
        });
        const std::optional<QString> result = PassForm::ask("Please enter the Administrator password.");
        EXPECT_EQ(prompt, "Please enter the Administrator password.");
        EXPECT_EQ(result, c.result);
    }
}

// Closing the window in any way other than OK counts as a cancel, even when text was typed.
TEST_F(PassFormTest, ClosedAnotherWayIsCancel)
{
    ModalDriver driver;
    driver.on<PassForm>([](PassForm* w) {
        QTest::keyClicks(w->PassEdit, "ab");
        w->close();
    });
    EXPECT_EQ(PassForm::ask("Enter the new Employee test password."), std::nullopt);
}

/** What the program-wide state holds of typed passwords: the copy the password window once left there, if any. */
template <typename State> QString typedPasswordHeldBy(const State& state)
{
    // The requires check lets this compile whether or not the state type has an EnteredPassword
    // member; without one there is nothing held and an empty string is returned.
    if constexpr (requires { state.EnteredPassword; })
        return state.EnteredPassword;
    else
        return {};
}

// A typed password goes to the question's caller and nowhere else, however the window was answered.
TEST_F(PassFormTest, NoProgramWideCopyOfATypedPasswordIsKept)
{
    const std::function<void(PassForm*)> answers[] = {
        [](PassForm* w) {
            QTest::keyClicks(w->PassEdit, "Tulip42");
            QTest::keyClick(w->PassEdit, Qt::Key_Return);
        },
        [](PassForm* w) {
            QTest::keyClicks(w->PassEdit, "Tulip42");
            w->PassCancelBut->click();
        },
        [](PassForm* w) {
            QTest::keyClicks(w->PassEdit, "Tulip42");
            w->close();
        },
    };
    for (const auto& answer : answers) {
        ModalDriver driver;
        QString whileUp;
        driver.on<PassForm>([&](PassForm* w) {
            answer(w);
            // The state is sampled while the window is still up after answering, and again after
            // ask returns below.
            whileUp = typedPasswordHeldBy(program());
        });
        PassForm::ask("Please enter the Administrator password.");
        EXPECT_NE(whileUp, "Tulip42");
        EXPECT_FALSE(typedPasswordHeldBy(program()).contains("Tulip"));
    }
}

} // namespace
