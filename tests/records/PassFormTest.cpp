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

const QString kCancel = "!QgAqQt!";

class PassFormTest : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(PassFormTest, LoadSetsTheCancelMarkerAndTheDesign)
{
    program().EnteredPassword = "admin";
    PassForm w;
    EXPECT_EQ(program().EnteredPassword, kCancel);
    EXPECT_EQ(w.windowTitle(), "Password");
    EXPECT_EQ(w.PassFormLabel->text(), "Please enter the password.");
    EXPECT_EQ(w.PassEdit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(w.findChild<QLineEdit*>("PassEdit"), w.PassEdit);
    EXPECT_EQ(w.findChild<QPushButton*>("PassOKBut"), w.PassOKBut);
    EXPECT_EQ(w.findChild<QPushButton*>("PassCancelBut"), w.PassCancelBut);
}

// What the caller gets back, and what EnteredPassword holds, for each way of answering.
TEST_F(PassFormTest, Answers)
{
    const struct {
        const char* name;
        std::function<void(PassForm*)> answer;
        std::optional<QString> result;
        QString entered;
    } cases[] = {
        {"typed and Enter",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             QTest::keyClick(w->PassEdit, Qt::Key_Return);
         },
         QString("abc"), "abc"},
        {"OK at once", [](PassForm* w) { w->PassOKBut->click(); }, QString(""), ""},
        {"typed, erased, OK",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(w->PassEdit, Qt::Key_Backspace);
             w->PassOKBut->click();
         },
         QString(""), ""},
        {"typed, Cancel",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             w->PassCancelBut->click();
         },
         std::nullopt, kCancel},
        {"typed, Esc",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             QTest::keyClick(w->PassEdit, Qt::Key_Escape);
         },
         std::nullopt, kCancel},
        {"the cancel marker typed is no Cancel",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, kCancel);
             w->PassOKBut->click();
         },
         kCancel, ""},
        {"OK takes the box even when EnteredPassword was emptied meanwhile",
         [](PassForm* w) {
             QTest::keyClicks(w->PassEdit, "abc");
             program().EnteredPassword.clear();
             w->PassOKBut->click();
         },
         QString("abc"), "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString prompt;
        ModalDriver driver;
        driver.on<PassForm>([&](PassForm* w) {
            prompt = w->PassFormLabel->text();
            c.answer(w);
        });
        const std::optional<QString> result = PassForm::ask("Please enter the Administrator password.");
        EXPECT_EQ(prompt, "Please enter the Administrator password.");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(program().EnteredPassword, c.entered);
    }
}

TEST_F(PassFormTest, ClosedAnotherWayIsCancelAndKeepsTheTypedText)
{
    ModalDriver driver;
    driver.on<PassForm>([](PassForm* w) {
        QTest::keyClicks(w->PassEdit, "ab");
        w->close();
    });
    EXPECT_EQ(PassForm::ask("Enter the new Employee test password."), std::nullopt);
    EXPECT_EQ(program().EnteredPassword, "ab");
}

} // namespace
