/*
 * Tests the change of all limits at once: turning a limit into a box text and back, applying one
 * choice to every record of the employee table, writing the names file, and the form that gathers
 * the choice. SetUp writes a names file of two header lines and three records into a scratch
 * directory and reads it into the program table, so the file and the table start equal. Expected
 * files are built with the same line() and records() helpers and CRLF ends, and compared byte for
 * byte. The form tests reuse this fixture, and TearDown deletes the form each test makes.
 */
#include "admin/ChangeAllLimits.h"
#include "admin/ui/LimitsForm.h"

#include "platform/ui/Dialogs.h"
#include "records/NamesFile.h"
#include "records/Program.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// The long field that every test record carries unchanged.
const QString kA372(372, u'A');

// One record line as the records file holds it: the name and ID columns padded, then the given fields.
QString line(const QString& name, const QString& id, const QString& limits, const QString& tail)
{
    // The name and ", " are padded to 21 characters, then the ID and ", " follow, and the whole
    // head is padded to 43. So the limits always start at column 43. For example, "Doe, Jane, "
    // (11 characters) becomes 21, adding "7, " makes 24, and padding brings it to 43.
    const QString head = (name + ", ").leftJustified(21, u' ') + id + ", ";
    return head.leftJustified(43, u' ') + limits + ", A, 10/14/1997, 10/14/1997, 1, 10/20/2001, " + kA372 + ", 0, , " +
           tail;
}

QStringList records(const QString& pellwickLimits, const QString& pellwickFlag, const QString& doeLimits,
                    const QString& doeFlag, const QString& quillLimits)
{
    // The limits and update flag of the first two records are given apart, so a test states only
    // what changes. The third record's flag is always "1".
    return {kNamesHeaderLine1, kNamesHeaderLine2, line("Pellwick, Arlo", "12-345", pellwickLimits, pellwickFlag),
            line("Doe, Jane", "7", doeLimits, doeFlag), line("Quill, Bo", "9", quillLimits, "1")};
}

// The fields are wrist low, wrist high, foot low and foot high, then the wrist and foot enable
// flags, in the order the all-values test's expected line shows.
const QString kPellwick = "000.750, 010.00, 000.750, 050.00, -1,  0";
const QString kDoe = "-1.000, 0.00, -1.000, -1.00,  0, -1";
const QString kQuill = "000.500, 020.00, 001.000, 060.00, -1, -1";

class ChangeAllLimitsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // NamesPath must be set before the capacity check and the read. ASSERT stops the test if
        // the file cannot be read.
        program().settings.NamesPath = dir.file("NAMES.TXT");
        EnsureNameCapacity();
        dir.write("NAMES.TXT", crlf(records(kPellwick, "0", kDoe, "0", kQuill)));
        ASSERT_TRUE(ReadNamesFile());
        Dialogs::setNextAnswers({});
    }
    void TearDown() override { Dialogs::clearAnswers(); }

    QByteArray names() const { return dir.read("NAMES.TXT"); }

    ScratchDir dir;
    FakeMessages shown;
};

// Zero and negative limits show as DipSw. Other limits drop trailing zeros, and a very large float
// is written with every integer digit of its float value. Reading a box, DipSw and empty text give
// 0, and a leading number is taken with any unit after it ignored. 1e39 and 1e400 are beyond the
// float range and give no value.
TEST_F(ChangeAllLimitsTest, BoxTextsAndTheValuesTheyApply)
{
    const struct {
        float limit;
        const char* text;
    } shownAs[] = {{0.75f, "0.75"}, {10, "10"},    {12.5f, "12.5"},   {0.075f, "0.075"},
                   {0, "DipSw"},    {-1, "DipSw"}, {99.98f, "99.98"}, {1e20f, "100000002004087734272"}};
    for (const auto& c : shownAs)
        EXPECT_EQ(limitBoxText(c.limit), c.text) << c.limit;

    const struct {
        const char* text;
        std::optional<float> applied;
    } applies[] = {{"DipSw", 0.0f}, {"", 0.0f},     {"12.5 megs", 12.5f},   {" 3", 3.0f},
                   {"-2", -2.0f},   {".75", 0.75f}, {"1e39", std::nullopt}, {"1e400", std::nullopt}};
    for (const auto& c : applies)
        EXPECT_EQ(limitFromBox(c.text), c.applied) << c.text;
}

TEST_F(ChangeAllLimitsTest, DipSwOnWristHighMarksOnlyTheRecordsThatChange)
{
    AllLimitsChoice choice;
    choice.wristMax = limitFromBox("DipSw");
    // applyAllLimits returns how many records it changed. Only two of the three records change,
    // because the second already held a wrist high of 0. The written file differs only in those
    // wrist-high fields and the first record's flag.
    EXPECT_EQ(applyAllLimits(program().table, choice), 2);
    ASSERT_TRUE(WriteNamesFile());
    // Doe already held 0 and keeps its clear flag; Quill was flagged already.
    EXPECT_EQ(names(), crlf(records("000.750, 0.00, 000.750, 050.00, -1,  0", "1", kDoe, "0",
                                    "000.500, 0.00, 001.000, 060.00, -1, -1")));
}

TEST_F(ChangeAllLimitsTest, EveryValueAppliesInTheTableAsItStands)
{
    // A change in memory that was never written is kept: the table is not read before the write.
    program().table[1].FirstName = "Janet";
    AllLimitsChoice choice;
    choice.wristMax = 12.5f;
    choice.wristMin = 0.0f;
    choice.footMax = 40.0f;
    choice.footMin = 0.5f;
    choice.wristEnable = 0;
    choice.footEnable = -1;
    // All six fields are set, so every record gets the same six values and flag 1. Index 3 of the
    // expected lines is the second record, because two header lines come first.
    EXPECT_TRUE(ChangeAllLimits(choice));
    const QString changed = "0.000, 012.50, 000.500, 040.00,  0, -1";
    QStringList expected = records(changed, "1", changed, "1", changed);
    expected[3] = line("Doe, Janet", "7", changed, "1");
    EXPECT_EQ(names(), crlf(expected));
}

TEST_F(ChangeAllLimitsTest, AFileWhoseReadFailedIsNeverWrittenOver)
{
    AllLimitsChoice choice;
    choice.wristMax = 12.5f;
    // A leading empty line makes ReadNamesFile fail. In both cases ChangeAllLimits must return
    // false, leave the file's bytes as they were, and show a message that starts "Nothing was
    // changed".
    const QByteArray broken = "\r\n" + crlf(records(kPellwick, "0", kDoe, "0", kQuill));
    // Failed at start-up (the table stays empty), or at a later read (the table is the older file).
    for (const bool atStartUp : {true, false}) {
        if (atStartUp) {
            resetProgram();
            program().settings.NamesPath = dir.file("NAMES.TXT");
            EnsureNameCapacity();
        }
        dir.write("NAMES.TXT", broken);
        EXPECT_FALSE(ReadNamesFile());
        EXPECT_FALSE(ChangeAllLimits(choice)) << atStartUp;
        EXPECT_EQ(names(), broken) << atStartUp;
        ASSERT_FALSE(shown.shown.empty());
        EXPECT_TRUE(shown.shown.back().text.startsWith("Nothing was changed")) << atStartUp;
    }
}

class LimitsFormTest : public ChangeAllLimitsTest {
protected:
    // The form is deleted before the base TearDown clears the dialog answers. Deleting a null
    // pointer does nothing when a test made no form.
    void TearDown() override
    {
        delete form;
        ChangeAllLimitsTest::TearDown();
    }
    QList<QCheckBox*> useBoxes() const
    {
        // The six check boxes that pick which fields of the choice apply.
        return {form->ChangeWristHiCheck, form->ChangeWristLoCheck,    form->ChangeFootHiCheck,
                form->ChangeFootLoCheck,  form->ChangeWristStrapCheck, form->ChangeFootStrapCheck};
    }
    LimitsForm* form = nullptr;
};

TEST_F(LimitsFormTest, OpensWithTheFirstRecordAndOkDisabledUntilABoxIsClicked)
{
    // The boxes show the first record's limits without padding, so 000.750 shows as 0.75 and
    // 050.00 as 50. The wrist enable of -1 checks WristCheck, and the foot enable of 0 leaves
    // FootCheck clear.
    form = new LimitsForm;
    EXPECT_EQ(form->windowTitle(), "Change all limits");
    EXPECT_EQ(form->WristHiText->text(), "10");
    EXPECT_EQ(form->WristLoText->text(), "0.75");
    EXPECT_EQ(form->FootHiText->text(), "50");
    EXPECT_EQ(form->FootLoText->text(), "0.75");
    EXPECT_TRUE(form->WristCheck->isChecked());
    EXPECT_FALSE(form->FootCheck->isChecked());
    for (QCheckBox* use : useBoxes())
        EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(form->OKBut->isEnabled());
    EXPECT_TRUE(form->SetDefaultsBut->isDefault());

    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
    // Set Defaults asks one message, fills all four boxes with DipSw and checks FootCheck. It
    // leaves the six check boxes clear, so OK stays disabled.
    form->SetDefaultsBut->click();
    for (QLineEdit* box : {form->WristHiText, form->WristLoText, form->FootHiText, form->FootLoText})
        EXPECT_EQ(box->text(), "DipSw");
    EXPECT_TRUE(form->FootCheck->isChecked());
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, "Setting the limits to DipSw will automatically use the limits that are set "
                                        "into the combo meter DIP switches.");
    for (QCheckBox* use : useBoxes())
        EXPECT_FALSE(use->isChecked());
    EXPECT_FALSE(form->OKBut->isEnabled());

    // A box clicked twice ends up clear, yet OK is enabled: any click on a check box enables it.
    form->ChangeFootHiCheck->click();
    form->ChangeFootHiCheck->click();
    EXPECT_TRUE(form->OKBut->isEnabled());
}

TEST_F(LimitsFormTest, TickedAndClearedBoxWritesTheFileUnchangedOnlyAfterOk)
{
    // The file is emptied after SetUp has read it. The form then works on the table already in
    // memory, so the file written after OK equals the bytes read in SetUp, because no field was
    // picked.
    const QByteArray before = names();
    dir.write("NAMES.TXT", "");
    runChangeAllLimits(nullptr);
    form = LimitsForm::openWindow();
    ASSERT_NE(form, nullptr);
    form->ChangeWristHiCheck->click();
    form->ChangeWristHiCheck->click();

    // Cancelling the confirmation keeps the form open and writes nothing. Confirming hides the
    // form and writes the file.
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Cancel)});
    form->OKBut->click();
    EXPECT_EQ(Dialogs::asked().back().text, " Are you sure you want to change the limits?");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(names(), "");

    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
    form->OKBut->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(names(), before);
}

TEST_F(LimitsFormTest, BlankWristLowAndAmountWithUnitApply)
{
    form = new LimitsForm;
    // A blank wrist low applies as 0, and "12.5 megs" applies as 12.5 to every record, each of
    // which is flagged. The second record's wrist high was not picked, so it keeps its 0.
    form->WristLoText->clear();
    form->ChangeWristLoCheck->click();
    form->FootHiText->setText("12.5 megs");
    form->ChangeFootHiCheck->click();
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
    form->OKBut->click();
    const EmployeeTable& table = program().table;
    for (qint32 i = 0; i < table.NameCount; ++i) {
        EXPECT_EQ(table[i].WristMin, 0.0f);
        EXPECT_EQ(table[i].FootMax, 12.5f);
        EXPECT_TRUE(table[i].UpdateFlag);
    }
    EXPECT_EQ(table[1].WristMax, 0.0f);
}

TEST_F(LimitsFormTest, LimitTooLargeForTheFileIsRefusedBeforeAnythingChanges)
{
    const QByteArray before = names();
    form = new LimitsForm;
    // 1e39 does not fit a float. The message names the box. The first record's wrist high and the
    // file are unchanged, so the check runs before any record is touched.
    form->WristHiText->setText("1e39");
    form->ChangeWristHiCheck->click();
    Dialogs::setNextAnswers({Dialogs::press(Dialogs::Button::Ok)});
    form->OKBut->click();
    ASSERT_EQ(Dialogs::asked().size(), 1u);
    EXPECT_EQ(Dialogs::asked()[0].text, "Wrist Hi Megs: holds a number too large for a limit.");
    EXPECT_EQ(program().table[0].WristMax, 10.0f);
    EXPECT_EQ(names(), before);
}

TEST_F(LimitsFormTest, CancelReadsTheFileAgainAndTheCloseBoxDoesNothing)
{
    // The close box leaves the in-memory value of 77 as it was. Cancel reads the file again, which
    // brings back 10, and hides the form.
    program().table[0].WristMax = 77;
    form = new LimitsForm;
    form->show();
    form->close();
    EXPECT_EQ(program().table[0].WristMax, 77.0f);

    delete form;
    form = new LimitsForm;
    form->show();
    form->CancelBut->click();
    EXPECT_EQ(program().table[0].WristMax, 10.0f);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(LimitsFormTest, EmptyTableShowsTheValuesOfAFreshRecord)
{
    // With an empty table, the form shows the values of a new record: DipSw limits, wrist enabled
    // and foot not.
    resetProgram();
    form = new LimitsForm;
    EXPECT_EQ(form->WristHiText->text(), "DipSw");
    EXPECT_EQ(form->FootLoText->text(), "DipSw");
    EXPECT_TRUE(form->WristCheck->isChecked());
    EXPECT_FALSE(form->FootCheck->isChecked());
}

} // namespace
