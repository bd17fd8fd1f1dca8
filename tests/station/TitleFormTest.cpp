/*
 * Checks the two start-up title dialogs: a version label whose suffix follows the branding code, a
 * shared design with a default Ok button and one single-shot 5-second timer, and the ways each
 * dialog closes. A modal driver handles each dialog as showTitleWindow opens it. This lets a test
 * record which window was shown, or fire its timer, without waiting.
 */
#include "station/ui/TitleForm.h"
#include "station/ui/TitleOrvane.h"

#include "records/Program.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class TitleFormTest : public ::testing::Test {
protected:
    ScratchDir dir;
};

TEST_F(TitleFormTest, VersionLabelCarriesTheEditionLetter)
{
    const struct {
        qint16 code;
        const char* version;
    } cases[] = {
        {0, "Grintallo Test Log Ver 7.28s"},  {1, "Grintallo Test Log Ver 7.28s"},
        {2, "Grintallo Test Log Ver 7.28sb"}, {3, "Grintallo Test Log Ver 7.28sc"},
        {4, "Grintallo Test Log Ver 7.28sd"}, {5, "Grintallo Test Log Ver 7.28se"},
        {6, "Grintallo Test Log Ver 7.28s"},  {-1, "Grintallo Test Log Ver 7.28s"},
    };
    program().settings.BrandingCode = 0;
    // The maker text under code 0 is the baseline. Only codes 2 to 5 change it, and those same
    // codes append the letters b to e to the version; 0, 1, 6 and -1 append nothing.
    const QString makerFirm = TitleForm().Label7->text();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        program().settings.BrandingCode = c.code;
        TitleForm w;
        EXPECT_EQ(w.Label1->text(), c.version);
        const bool edition = c.code >= 2 && c.code <= 5;
        EXPECT_EQ(w.Label7->text() != makerFirm, edition);
        for (const char* name : {"Label2", "Label3", "Label4", "Label5", "Label6"})
            EXPECT_FALSE(w.findChild<QLabel*>(name)->text().isEmpty()) << name;
    }
}

TEST_F(TitleFormTest, BothWindowsHaveTheirDesign)
{
    TitleForm form;
    TitleOrvane orvane;
    EXPECT_EQ(orvane.Label13->text(), "Grintallo Test Log Ver 7.28a");
    // Both dialogs are checked alike through their common QDialog base.
    for (QDialog* w : {static_cast<QDialog*>(&form), static_cast<QDialog*>(&orvane)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->windowTitle(), "GRINTALLO TEST LOG");
        auto* ok = w->findChild<QPushButton*>("Command1");
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->text(), "Ok");
        EXPECT_TRUE(ok->isDefault());
        auto* timer = w->findChild<QTimer*>("Timer1");
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), 5000);
    }
}

TEST_F(TitleFormTest, StartUpShowsTheEditionsWindowUntilItsTimerEnds)
{
    for (qint16 code : {qint16(5), qint16(0)}) {
        SCOPED_TRACE(code);
        program().settings.BrandingCode = code;
        QString shown;
        ModalDriver driver;
        driver.on<QDialog>([&](QDialog* w) {
            shown = w->objectName();
            // Fires the timer's timeout signal directly, so the window closes without a
            // five-second wait; code 5 opens TitleOrvane, while 0 opens the plain form.
            QMetaObject::invokeMethod(w->findChild<QTimer*>("Timer1"), "timeout", Qt::DirectConnection);
        });
        showTitleWindow();
        EXPECT_EQ(shown, code == 5 ? "TitleOrvane" : "TitleForm");
    }
}

// The real five seconds, once.
TEST_F(TitleFormTest, PartnerWindowClosesItselfAfterFiveSeconds)
{
    program().settings.BrandingCode = 5;
    QElapsedTimer clock;
    clock.start();
    showTitleWindow();
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 4700);
    EXPECT_LT(clock.elapsed(), 8000);
}

TEST_F(TitleFormTest, EnterAndEscCloseEitherWindow)
{
    for (qint16 code : {qint16(5), qint16(1)}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            SCOPED_TRACE(testing::Message() << code << " " << key);
            program().settings.BrandingCode = code;
            ModalDriver driver;
            // Enter or Escape on the Ok button must close the window long before its timer, so the
            // whole call stays under 3000 ms.
            driver.on<QDialog>([key](QDialog* w) { QTest::keyClick(w->findChild<QPushButton*>("Command1"), key); });
            QElapsedTimer clock;
            clock.start();
            showTitleWindow();
            EXPECT_LT(clock.elapsed(), 3000);
        }
    }
}

TEST_F(TitleFormTest, BackgroundClickClosesButALabelClickDoesNot)
{
    TitleForm w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A click on a label leaves the form open, while a click on the bare background at (3, 3)
    // closes it.
    QTest::mouseClick(w.Label7, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TitleFormTest, KeyPressOnTheWindowItselfCloses)
{
    TitleForm w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A key sent to the focused button is handled by the button; only a key that reaches the
    // window itself closes it.
    w.Command1->setFocus();
    QTest::keyClick(w.Command1, Qt::Key_A);
    EXPECT_TRUE(w.isVisible());
    w.Command1->clearFocus();
    QTest::keyClick(&w, Qt::Key_A);
    EXPECT_FALSE(w.isVisible());
}

} // namespace
