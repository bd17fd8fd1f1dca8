/*
 * Tests how the unrecognized-employee setup turns its choices into settings. Four check boxes are
 * packed into the AddUnknownID bit set. The limit boxes become floats, with -1 meaning the
 * DIP-switch limit. Commas are replaced in the message and work-group texts. The UnKnowFo window
 * stores on OK and not on Cancel. The fixture works on the shared program settings and starts each
 * test with no scripted dialog answers, so every message shown is recorded.
 */
#include "setup/UnknownIdConfig.h"
#include "setup/ui/UnKnowFo.h"

#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "records/SettingsFile.h"
#include "records/StringTable.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The leading blank is part of the text, because tests compare it exactly with the outcome's
// messages.
const QString kAllowMessage = " You must have AllowUnrecognizedIDs checked if any others are checked.";

class UnknownIdConfigTest : public ::testing::Test {
protected:
    UnknownIdConfigTest() { Dialogs::setNextAnswers({}); }
    ~UnknownIdConfigTest() override { Dialogs::clearAnswers(); }
    Settings& s() { return program().settings; }
    ScratchDir dir;
};

// All four limit boxes read "DipSw", so the limits store -1, and only the fields a test sets
// differ from this baseline.
UnknownIdChoices choices()
{
    UnknownIdChoices c;
    c.message = "Not found";
    c.wristHi = c.wristLo = c.footHi = c.footLo = "DipSw";
    return c;
}

// The bits are enable 1, ask 2, rename 4 and new badge 8. Any of the other three without enable
// adds bit 1 and warns: ask alone stores 3, and rename alone stores 5. Loading back reports enable
// for any nonzero value.
TEST_F(UnknownIdConfigTest, CheckBoxesMakeTheBitSetAndAMissingAllowIsAdded)
{
    const struct {
        bool enable, ask, rename, newBadge;
        qint16 stored;
        bool warned;
    } cases[] = {
        {false, false, false, false, 0, false}, {true, false, false, false, 1, false},
        {false, true, false, false, 3, true},   {false, false, true, false, 5, true},
        {true, false, false, true, 9, false},   {true, true, true, true, 15, false},
        {false, true, true, true, 15, true},
    };
    for (const auto& c : cases) {
        UnknownIdChoices u = choices();
        u.enableUnknown = c.enable;
        u.askName = c.ask;
        u.allowNameChange = c.rename;
        u.allowIdChange = c.newBadge;
        const ConfigOutcome out = storeUnknownIdChoices(u, s());
        EXPECT_EQ(s().AddUnknownID, c.stored);
        EXPECT_EQ(out.messages.contains(kAllowMessage), c.warned) << c.stored;
        const UnknownIdChoices back = loadUnknownIdChoices(s());
        EXPECT_EQ(back.askName, c.ask);
        EXPECT_EQ(back.enableUnknown, c.stored != 0);
    }
}

// "DipSw", empty text, letters and values beyond float range all store -1. Numbers are trimmed and
// stored as floats. On display, 0, -3 and -1 all show "DipSw", and a leading zero is dropped, so
// 0.75 shows ".75".
TEST_F(UnknownIdConfigTest, LimitBoxes)
{
    const struct {
        const char* typed;
        float stored;
        const char* shownNext;
    } cases[] = {
        {"DipSw", -1, "DipSw"},     {"", -1, "DipSw"},      {"abc", -1, "DipSw"},   {"0", 0, "DipSw"},
        {"-3", -3, "DipSw"},        {" 2.5 ", 2.5f, "2.5"}, {"0.75", 0.75f, ".75"}, {"10", 10, "10"},
        {"99.98", 99.98f, "99.98"}, {"1e39", -1, "DipSw"}, // beyond a single: held as the DIP-switch limit
    };
    for (const auto& c : cases) {
        EXPECT_EQ(defaultLimitFromBox(QString::fromLatin1(c.typed)), c.stored) << c.typed;
        EXPECT_EQ(defaultLimitBoxText(defaultLimitFromBox(QString::fromLatin1(c.typed))), c.shownNext) << c.typed;
    }
}

// Each comma becomes one blank, so "Sorry, see," turns into double spaces. The texts are still
// stored, with one message each: the work group's first, then the message's. A "-" or ":" in the
// work group refuses the whole store, so AddUnknownID, the work group and the wrist limit all keep
// their earlier values.
TEST_F(UnknownIdConfigTest, CommasBecomeBlanksAndABrokenWorkGroupIsRefused)
{
    UnknownIdChoices u = choices();
    u.message = "Sorry, see, your supervisor";
    u.workGroup = "A,B";
    ConfigOutcome out = storeUnknownIdChoices(u, s());
    EXPECT_TRUE(out.stored);
    EXPECT_EQ(s().UnknownIDMessage, "Sorry  see  your supervisor");
    EXPECT_EQ(s().DefaultWorkGroup, "A B");
    EXPECT_EQ(out.messages, (QStringList{"Sorry, commas are not allowed in the work group prefix.",
                                         "Sorry, commas are not allowed in the unknown id message."}));

    for (const char* group : {"A-B", "A:B"}) {
        UnknownIdChoices bad = choices();
        bad.enableUnknown = true;
        bad.workGroup = group;
        bad.wristHi = "5";
        out = storeUnknownIdChoices(bad, s());
        EXPECT_FALSE(out.stored) << group;
        EXPECT_EQ(out.messages.size(), 1);
        EXPECT_EQ(s().AddUnknownID, 0);
        EXPECT_EQ(s().DefaultWorkGroup, "A B");
        EXPECT_EQ(s().DefaultWristMax, -1);
    }
}

// An emptied message is saved empty, and loading replaces an empty message with string 158. The
// window therefore shows the default text after a restart.
TEST_F(UnknownIdConfigTest, AnEmptiedMessageIsStoredEmptyAndLoadsAsTheDefault)
{
    FakeMessages quiet;
    LoadSettings();
    UnknownIdChoices u = choices();
    u.message = "";
    storeUnknownIdChoices(u, s());
    EXPECT_EQ(s().UnknownIDMessage, "");
    ASSERT_TRUE(SaveSettings());
    LoadSettings();
    EXPECT_EQ(s().UnknownIDMessage, stringText(158));
}

// AddUnknownID 5 is bits 1 and 4, so enable and rename show ticked and ask does not. A foot
// minimum of 0 shows as "DipSw". OK with enable unticked but rename still ticked stores 5 again
// and shows the allow warning. A ticked FootCheck stores kTrue. A "DipSw" box stores -1.
TEST_F(UnknownIdConfigTest, WindowShowsTheSettingsOkStoresAndCancelDoesNot)
{
    s().AddUnknownID = 5;
    s().DefaultWristMax = 10;
    s().DefaultFootMin = 0;
    s().DefaultFootRequired = 0;
    s().DefaultWorkGroup = "QA";
    s().UnknownIDMessage = "Who?";
    {
        UnKnowFo w;
        EXPECT_EQ(w.windowTitle(), "UnRecognized Employee Configuration Window");
        EXPECT_TRUE(w.EnableUnkownCheck->isChecked());
        EXPECT_FALSE(w.AskNameCheck->isChecked());
        EXPECT_TRUE(w.AllowNameChangeCheck->isChecked());
        EXPECT_EQ(w.WristHiText->text(), "10");
        EXPECT_EQ(w.FootLoText->text(), "DipSw");
        EXPECT_TRUE(w.WristCheck->isChecked());
        EXPECT_FALSE(w.FootCheck->isChecked());
        EXPECT_EQ(w.WorkGroupText->text(), "QA");
        EXPECT_EQ(w.UnknownIDmessageText->text(), "Who?");
        w.WristHiText->setText("20");
        w.AskNameCheck->setChecked(true);
        w.CancelBut->click();
    }
    EXPECT_EQ(s().DefaultWristMax, 10);
    EXPECT_EQ(s().AddUnknownID, 5);

    UnKnowFo w;
    w.EnableUnkownCheck->setChecked(false);
    w.WristHiText->setText("20");
    w.FootLoText->setText("0");
    w.FootCheck->setChecked(true);
    w.OkBut->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(s().AddUnknownID, 5);
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, kAllowMessage);
    EXPECT_EQ(s().DefaultWristMax, 20);
    EXPECT_EQ(s().DefaultFootMin, 0);
    EXPECT_EQ(s().DefaultWristMin, -1);
    EXPECT_EQ(s().DefaultFootRequired, kTrue);
}

// The cursor at position 0 keeps the start of a long message in view. Messages under 100
// characters must also fit the box with 8 pixels to spare.
TEST_F(UnknownIdConfigTest, MessageBoxShowsTheMessageFromItsStart)
{
    const QString messages[] = {stringText(158), "Who?", QString(120, u'x')};
    for (const QString& message : messages) {
        s().UnknownIDMessage = message;
        UnKnowFo w;
        w.show();
        QLineEdit* box = w.UnknownIDmessageText;
        EXPECT_EQ(box->cursorPosition(), 0) << message.toStdString();
        // A message of the usual length is read whole, without scrolling the box.
        if (message.size() < 100) {
            EXPECT_LE(box->fontMetrics().horizontalAdvance(message), box->contentsRect().width() - 8)
                << message.toStdString();
        }
    }
}

} // namespace
