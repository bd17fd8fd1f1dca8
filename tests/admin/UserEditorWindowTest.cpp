/*
 * Checks the ModForm window with real widgets over a file of generated records. The tests cover
 * its captions, the boxes and scroll bar it opens with, and how Esc, Cancel, the close box and the
 * scroll bar treat unsaved or unstorable boxes. Dialogs::setNextAnswers queues the presses for
 * each question and FakeMessages records refusals. The leave-panel builder and the queued answers
 * are static, so TearDown clears them for the next test.
 */
#include "admin/ui/ModForm.h"

#include "platform/Clock.h"
#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Record i has last name Last<i>, first name First<i> and ID 7-<i>, so a box's text tells which
// record is shown; its badge box reads <i>.
QByteArray namesFile(int count)
{
    QStringList lines{QString::fromLatin1(kNamesHeaderLine1), QString::fromLatin1(kNamesHeaderLine2)};
    const QString letters(kAttendanceLength, u'A');
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("Last%1, First%1, 7-%1, 0.75, 10, 0.75, 50, -1, 0, A, 1/2/2026, 1/3/2026, 1, "
                                "1/1/2027, %2, 0, , 0")
                     .arg(i)
                     .arg(letters);
    return crlf(lines);
}

class UserEditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        program().settings.NamesPath = dir.file("NAMES.TXT");
        EnsureNameCapacity();
    }
    // The answers and the leave-panel builder outlive a form, so they are cleared here rather than
    // with the form.
    void TearDown() override
    {
        Dialogs::clearAnswers();
        ModForm::setLeavePanelBuilder({});
        Clock::reset();
    }
    // CurrentPerson is set after the read; it is the record Form_Load is expected to open on.
    void useFile(int count, qint32 currentPerson)
    {
        dir.write("NAMES.TXT", namesFile(count));
        ASSERT_TRUE(ReadNamesFile());
        program().table.CurrentPerson = currentPerson;
    }

    ScratchDir dir;
    FakeMessages shown;
};

TEST_F(UserEditorWindowTest, OpensAtTheCurrentPersonWithTheTextsOfTheWindow)
{
    useFile(3, 1);
    bool builderRan = false;
    // The builder runs inside Form_Load, and the test expects LeaveButtonsLayout to exist by then.
    ModForm::setLeavePanelBuilder([&](ModForm& f) { builderRan = f.LeaveButtonsLayout != nullptr; });
    ModForm form;
    form.Form_Load();
    EXPECT_TRUE(builderRan);
    EXPECT_EQ(ModForm::instance(), &form);
    EXPECT_EQ(form.windowTitle(), "Modify Names");
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

    // Captions are collected from buttons, group boxes, check boxes and labels; buttons and check
    // boxes carry their object name, so each caption is tied to the right widget.
    QStringList captions;
    for (QPushButton* b : form.findChildren<QPushButton*>())
        captions << b->objectName() + '=' + b->text();
    for (QGroupBox* g : form.findChildren<QGroupBox*>())
        captions << g->title();
    for (QCheckBox* c : form.findChildren<QCheckBox*>())
        captions << c->objectName() + '=' + c->text();
    for (QLabel* l : form.findChildren<QLabel*>())
        captions << l->text();
    for (const char* expected : {"AppendBut=Append",
                                 "InsertBut=Insert",
                                 "ModifyBut=&Modify",
                                 "DeleteBut=Delete",
                                 "CancelBut=&Cancel",
                                 "UseBut=&Update",
                                 "SummaryBut=&Yearly summary",
                                 "User Information",
                                 "Strap Parameters",
                                 "Leave Status",
                                 "Certification",
                                 "WristCheck=Wrist Strap?",
                                 "FootCheck=Foot straps?",
                                 "Last Name:",
                                 "First Name:",
                                 "Grp:",
                                 "ID:",
                                 "Badge:",
                                 "Line",
                                 "Wrist Low Megs:",
                                 "Wrist Hi Megs:",
                                 "Foot Low Megs:",
                                 "Foot Hi Megs:",
                                 "Status =",
                                 "Leave date from:",
                                 "through date:",
                                 "Type",
                                 "Expiration Date"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_TRUE(form.CancelBut->isDefault());

    EXPECT_EQ(form.LastNameText->text(), "Last1");
    EXPECT_EQ(form.GroupText->text(), "7");
    EXPECT_EQ(form.IDText->text(), "1");
    EXPECT_EQ(form.WristLoText->text(), "0.75");
    EXPECT_EQ(form.StatusStartDateText->text(), "1/2/2026");
    // Record 1 is shown as line "2", with the scroll bar at 1 of a maximum of 2 for three records.
    EXPECT_EQ(form.UserNumText->text(), "2");
    EXPECT_EQ(form.UserNumScroll->maximum(), 2);
    EXPECT_EQ(form.UserNumScroll->value(), 1);
}

TEST_F(UserEditorWindowTest, EscOffersUnsavedChangesAndTheCloseBoxDoesNot)
{
    useFile(3, 0);
    {
        ModForm form;
        form.Form_Load();
        form.show();
        form.FootHiText->setText("60");
        Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Yes)});
        // Esc asks the apply question once; Yes stores the foot high of 60 and closes the window.
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
        ASSERT_EQ(Dialogs::asked().size(), 1u);
        EXPECT_EQ(Dialogs::asked()[0].text, "Apply data modifications? (The Modify button has not been clicked.)");
        EXPECT_EQ(program().table[0].FootMax, 60.0f);
    }
    const QByteArray before = dir.read("NAMES.TXT");
    ModForm form;
    form.Form_Load();
    form.show();
    form.FootHiText->setText("70");
    // An empty answer queue: the close box must ask nothing and leave the file byte for byte as
    // before.
    Dialogs::setNextAnswers({});
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(Dialogs::asked().empty());
    EXPECT_EQ(dir.read("NAMES.TXT"), before);
}

TEST_F(UserEditorWindowTest, ARefusedStoreKeepsTheWindowOnTheTypedBoxes)
{
    useFile(3, 1);
    const QByteArray before = dir.read("NAMES.TXT");
    // Every way of leaving offers the boxes. A refusal keeps the window on the typed text and the
    // scroll bar where it was.
    const struct {
        const char* what;
        std::function<void(ModForm&)> leave;
    } ways[] = {
        {"Cancel", [](ModForm& form) { form.CancelBut->click(); }},
        {"Esc", [](ModForm& form) { QTest::keyClick(&form, Qt::Key_Escape); }},
        {"scroll bar", [](ModForm& form) { form.UserNumScroll->setValue(2); }},
    };
    for (const auto& way : ways) {
        ModForm form;
        form.Form_Load();
        form.show();
        form.IDText->setText("12:34");
        form.StatusStartDateText->setText("14.3.26");
        Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Yes)});
        way.leave(form);
        EXPECT_TRUE(form.isVisible()) << way.what;
        ASSERT_EQ(Dialogs::asked().size(), 1u) << way.what;
        // Both the ID and the leave date are unstorable, but only one message, naming ID, is
        // shown.
        ASSERT_EQ(shown.shown.size(), 1u) << way.what;
        EXPECT_TRUE(shown.shown[0].text.contains("ID")) << way.what;
        shown.shown.clear();
        EXPECT_EQ(form.LastNameText->text(), "Last1") << way.what;
        EXPECT_EQ(form.IDText->text(), "12:34") << way.what;
        EXPECT_EQ(form.StatusStartDateText->text(), "14.3.26") << way.what;
        EXPECT_EQ(form.UserNumText->text(), "2") << way.what;
        EXPECT_EQ(form.UserNumScroll->value(), 1) << way.what;
        EXPECT_EQ(dir.read("NAMES.TXT"), before) << way.what;

        // Once the boxes can be stored, the same way stores them and goes on.
        form.IDText->setText("99");
        Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Yes)});
        way.leave(form);
        // With the ID fixed, the same way is refused again, now for the leave date.
        EXPECT_TRUE(shown.shown.size() == 1u && shown.shown[0].text.contains("Leave date from:")) << way.what;
        shown.shown.clear();
        form.StatusStartDateText->setText("3/14/26");
        Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Yes)});
        way.leave(form);
        EXPECT_TRUE(shown.shown.empty()) << way.what;
        EXPECT_EQ(program().table[1].EmployeeID, "7-99") << way.what;
        EXPECT_EQ(program().table[1].StatusStartDate, QDate(2026, 3, 14)) << way.what;
        // Once stored, Cancel and Esc close the window, while the scroll bar moves on with it
        // open.
        const bool moves = std::string(way.what) == "scroll bar";
        EXPECT_EQ(form.isVisible(), moves) << way.what;
        // The file and table are restored so the next way starts from the same records.
        dir.write("NAMES.TXT", before);
        ASSERT_TRUE(ReadNamesFile());
        program().table.CurrentPerson = 1;
    }
}

TEST_F(UserEditorWindowTest, TheScrollBarMovesThroughTheRecordsAndStopsAtLine32768)
{
    useFile(3, 0);
    ModForm form;
    form.Form_Load();
    form.BadgeText->setText("999");
    // No to the question discards the typed badge: the move shows Last2, and record 0 keeps its
    // badge "0".
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::No)});
    form.UserNumScroll->setValue(2);
    EXPECT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(form.LastNameText->text(), "Last2");
    EXPECT_EQ(form.UserNumText->text(), "3");
    EXPECT_EQ(program().table[0].BadgeNumber, "0");

    // Delete moves the scroll bar with the record shown, without offering anything.
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Yes)});
    // The one question asked is the delete question; the scroll bar follows the record shown.
    form.DeleteBut->click();
    EXPECT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(form.LastNameText->text(), "Last1");
    EXPECT_EQ(form.UserNumScroll->maximum(), 1);
    EXPECT_EQ(form.UserNumScroll->value(), 1);

    useFile(40000, 39999);
    ModForm big;
    big.Form_Load();
    EXPECT_EQ(big.UserNumScroll->maximum(), 32767);
    EXPECT_EQ(big.UserNumText->text(), "32768");
    EXPECT_EQ(big.LastNameText->text(), "Last32767");
}

} // namespace
