/*
 * Tests the reader and employee-selection setup logic, which turns the choices in two setup
 * windows into stored settings and reads them back, and tests those windows, which store on OK and
 * not on Cancel. Every case reads and writes the program's shared settings through s(). The
 * fixture starts each test with no scripted dialog answers, so every message box a test triggers
 * is recorded, and askedTexts() reads those messages back. storeReaderChoices and
 * storeSelectionChoices return a ConfigOutcome: its stored flag says whether anything was written,
 * and its messages hold the texts to show. loadReaderChoices reverses the count encoding, so the
 * signs of the two counts decide which options appear ticked.
 */
#include "setup/SelectionConfig.h"
#include "setup/ui/ConFigReaderForm.h"
#include "setup/ui/SelConfigForm.h"

#include "platform/ui/Dialogs.h"
#include "records/Program.h"
#include "support/ModalDriver.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

class SelectionConfigTest : public ::testing::Test {
protected:
    // The empty answer list at construction and the clear at destruction keep one test's scripted
    // replies and recorded dialogs from reaching the next test.
    SelectionConfigTest() { Dialogs::setNextAnswers({}); }
    ~SelectionConfigTest() override { Dialogs::clearAnswers(); }

    Settings& s() { return program().settings; }
    // Keeps only the text of each recorded dialog, in the order the dialogs were shown, so tests
    // can compare messages without their buttons or answers.
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const Dialogs::Asked& a : Dialogs::asked())
            texts << a.text;
        return texts;
    }

    ScratchDir dir;
};

// Fills the port box with "2" and both bit boxes with "0", values that pass validation. A case
// then varies only the options and the two count texts, and cannot be refused for a reason it did
// not set up.
ReaderChoices reader(UseChoice use, SkipChoice skip, const QString& count, const QString& skipCount)
{
    ReaderChoices c;
    c.use = use;
    c.skip = skip;
    c.useCountText = count;
    c.skipCountText = skipCount;
    c.portText = "2";
    c.useMiddleBitsText = "0";
    c.skipBitsText = "0";
    return c;
}

// "First" stores the count negated, while "Last" and "Middle" store it positive. The skip count is
// stored only for "Middle", negated when skipping from the end. For example, Middle with skip Last
// and "4"/"2" gives 4 and -2. Text becomes a number by its leading digits, and halves round to
// even, so "2.5" gives 2 and "3.5" gives 4.
TEST_F(SelectionConfigTest, CharactersToUseAreEncodedIntoTheTwoCounts)
{
    const struct {
        UseChoice use;
        SkipChoice skip;
        const char* count;
        const char* skipCount;
        qint16 useCount;
        qint16 skipCountStored;
    } cases[] = {
        {UseChoice::All, SkipChoice::None, "5", "3", 0, 0},
        {UseChoice::First, SkipChoice::None, "4", "9", -4, 0},
        {UseChoice::First, SkipChoice::None, "", "0", 0, 0}, // an empty box stores the same as "all"
        {UseChoice::Last, SkipChoice::None, "4", "9", 4, 0},
        {UseChoice::Last, SkipChoice::Last, "4", "0", 4, 0},
        {UseChoice::Middle, SkipChoice::First, "4", "2", 4, 2},
        {UseChoice::Middle, SkipChoice::Last, "4", "2", 4, -2},
        {UseChoice::Middle, SkipChoice::None, "4", "0", 4, 0},
        {UseChoice::Middle, SkipChoice::Last, "-4", "-2", 4, -2}, // sign typed is dropped, the option decides
        {UseChoice::First, SkipChoice::None, "-3", "0", -3, 0},
        {UseChoice::Last, SkipChoice::None, "2.5", "0", 2, 0}, // halves to even
        {UseChoice::Last, SkipChoice::None, "3.5", "0", 4, 0},
        {UseChoice::Last, SkipChoice::None, " 7abc", "0", 7, 0}, // the leading number
        {UseChoice::Last, SkipChoice::None, "abc", "0", 0, 0},
        {UseChoice::Last, SkipChoice::None, "32767", "0", 32767, 0},
        {UseChoice::First, SkipChoice::None, "32767", "0", -32767, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.count) + " / " + c.skipCount);
        // Seeding both counts with 99 shows that every case overwrites both fields, so an expected
        // 0 comes from the encoding and not from a value left over.
        s().BarcodeUseCount = 99;
        s().BarcodeSkipCount = 99;
        const ConfigOutcome out = storeReaderChoices(reader(c.use, c.skip, c.count, c.skipCount), s());
        EXPECT_TRUE(out.stored);
        EXPECT_EQ(s().BarcodeUseCount, c.useCount);
        EXPECT_EQ(s().BarcodeSkipCount, c.skipCountStored);
    }
}

// A negative use count loads as "First". A nonzero skip count loads as "Middle", with the skip
// side taken from its sign. Every other case loads as "Last", or as "All" when both counts are 0.
// The boxes show magnitudes, so (4, -2) shows "4" and "2". "Middle" with no skip is stored as (4,
// 0) and so comes back as "Last".
TEST_F(SelectionConfigTest, LoadingChoosesTheOptionFromTheCounts)
{
    const struct {
        qint16 useCount, skipCount;
        UseChoice use;
        SkipChoice skip;
        const char* countText;
        const char* skipText;
    } cases[] = {
        {0, 0, UseChoice::All, SkipChoice::None, "0", "0"},
        {4, 0, UseChoice::Last, SkipChoice::None, "4", "0"}, // also what "middle" with no skip comes back as
        {-4, 0, UseChoice::First, SkipChoice::None, "4", "0"},
        {4, 2, UseChoice::Middle, SkipChoice::First, "4", "2"},
        {4, -2, UseChoice::Middle, SkipChoice::Last, "4", "2"},
        {0, -3, UseChoice::Middle, SkipChoice::Last, "0", "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.useCount * 1000 + c.skipCount);
        s().BarcodeUseCount = c.useCount;
        s().BarcodeSkipCount = c.skipCount;
        // The negative bit count shows without its sign as "5". The middle-bits count of 16 shows
        // unchanged.
        s().SkipProxBits = -5;
        s().UseProxMiddleBits = 16;
        const ReaderChoices r = loadReaderChoices(s());
        EXPECT_EQ(r.use, c.use);
        EXPECT_EQ(r.skip, c.skip);
        EXPECT_EQ(r.useCountText, c.countText);
        EXPECT_EQ(r.skipCountText, c.skipText);
        EXPECT_EQ(r.skipBitsText, "5");
        EXPECT_EQ(r.useMiddleBitsText, "16");
    }
}

// The port and both bit boxes must hold a whole number in 16-bit range; blanks and a sign are
// allowed. Any other text refuses the whole OK with exactly one message and leaves every field at
// its default. "-32768" and "32767" are the edges that still store. A use count of "40000" is
// refused the same way. A skip box is checked only when the "Middle" option reads it.
TEST_F(SelectionConfigTest, PortAndBitBoxesTakeWholeNumbersOrStoreNothing)
{
    const struct {
        const char* port;
        const char* middle;
        const char* skip;
        bool stored;
    } cases[] = {
        {" 3 ", "-4", "+8", true}, {"abc", "0", "0", false}, {"2.5", "0", "0", false}, {"70000", "0", "0", false},
        {"", "0", "0", false},     {"3", "1e9", "0", false}, {"3", "0", "x", false},   {"-32768", "32767", "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " / " + c.middle + " / " + c.skip);
        // Resetting to default settings on each pass lets the refused cases check that nothing was
        // written: port 2, and counts and bits at 0.
        s() = Settings{};
        ReaderChoices r = reader(UseChoice::Last, SkipChoice::None, "6", "0");
        r.portText = c.port;
        r.useMiddleBitsText = c.middle;
        r.skipBitsText = c.skip;
        const ConfigOutcome out = storeReaderChoices(r, s());
        EXPECT_EQ(out.stored, c.stored);
        if (c.stored) {
            EXPECT_EQ(s().ProximityComport, qint16(QString(c.port).trimmed().toInt()));
            EXPECT_EQ(s().BarcodeUseCount, 6);
        } else {
            EXPECT_EQ(out.messages.size(), 1);
            EXPECT_EQ(s().ProximityComport, 2);
            EXPECT_EQ(s().BarcodeUseCount, 0);
            EXPECT_EQ(s().SkipProxBits, 0);
            EXPECT_EQ(s().UseProxMiddleBits, 0);
        }
    }
    s() = Settings{};
    EXPECT_FALSE(storeReaderChoices(reader(UseChoice::Last, SkipChoice::None, "40000", "0"), s()).stored);
    EXPECT_FALSE(storeReaderChoices(reader(UseChoice::Middle, SkipChoice::First, "4", "1e6"), s()).stored);
    EXPECT_EQ(s().BarcodeUseCount, 0);
    // A skip box that is not used by the chosen option cannot refuse the OK.
    EXPECT_TRUE(storeReaderChoices(reader(UseChoice::Last, SkipChoice::None, "4", "1e6"), s()).stored);
}

// A reader port equal to ComboComport is not refused. The value is stored, and the same-port
// warning is the outcome's only message.
TEST_F(SelectionConfigTest, SameReaderAndTesterPortIsStoredAndWarned)
{
    s().ComboComport = 3;
    ReaderChoices r = reader(UseChoice::All, SkipChoice::None, "0", "0");
    r.portText = "3";
    const ConfigOutcome out = storeReaderChoices(r, s());
    EXPECT_TRUE(out.stored);
    EXPECT_EQ(s().ProximityComport, 3);
    EXPECT_EQ(out.messages, QStringList{kSamePortMessage});
}

// Identify mode 3 sets TypeIDAllowed to kTrue and TypeNameAllowed to kFalse besides storing the
// mode. Every ticked switch is written as kTrue. The empty choices stored afterwards give reader
// 0, mode 4 and kFalse switches.
TEST_F(SelectionConfigTest, SelectionStoresDeviceModeAndSwitchesAsTrueFlags)
{
    SelectionChoices c;
    c.reader = 5;
    c.identify = 3;
    c.noNumbers = c.noMonitor = c.simulate = c.selfChange = true;
    c.showNonRequiredStrap = c.showLastPerson = c.testPassword = true;
    const ConfigOutcome out = storeSelectionChoices(c, s());
    EXPECT_TRUE(out.stored);
    EXPECT_TRUE(out.messages.isEmpty());
    EXPECT_EQ(s().BarCodeFlag, 5);
    EXPECT_EQ(s().EmployeeSelectionType, 3);
    EXPECT_EQ(s().TypeIDAllowed, kTrue);
    EXPECT_EQ(s().TypeNameAllowed, kFalse);
    // The station compares these with -1, so a ticked box is never held as 1.
    for (qint16 v : {s().NoNumbersFlag, s().NoMonitorFlag, s().Simulation, s().EmployeeSelfChangeFlag,
                     s().ShowNonRequiredStrapResults, s().ShowLastPerson, s().TestPasswordFlag})
        EXPECT_EQ(v, kTrue);

    storeSelectionChoices(SelectionChoices{}, s());
    EXPECT_EQ(s().BarCodeFlag, 0);
    EXPECT_EQ(s().EmployeeSelectionType, 4); // no mode selected
    EXPECT_EQ(s().ShowLastPerson, kFalse);
}

// On opening, the window resets a reader value out of range to 0 and ticks Option1. A mode out of
// range ticks no Identify button, so OK stores 4. A flag of 1 shows ticked and is written back as
// kTrue.
TEST_F(SelectionConfigTest, OutOfRangeValuesShowAsKeyboardAndNoMode)
{
    s().BarCodeFlag = 9;
    s().EmployeeSelectionType = 7;
    s().Simulation = 1; // a flag of the file read as 1 still shows ticked
    SelConfigForm w;
    EXPECT_EQ(s().BarCodeFlag, 0); // stored before Cancel: the command saves after Cancel too
    EXPECT_TRUE(w.Option1->isChecked());
    for (QRadioButton* b : w.Identify)
        EXPECT_FALSE(b->isChecked());
    EXPECT_TRUE(w.SimulateModeCheckBox->isChecked());
    w.OKBut->click();
    EXPECT_EQ(s().EmployeeSelectionType, 4);
    EXPECT_EQ(s().Simulation, kTrue);
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

// Option3 stores reader 2. Identify[2] stores mode 2, which also sets DontShowNamesFlag to kTrue
// and TypeNameAllowed to kFalse. The copy taken before Cancel proves that Cancel writes none of
// the three fields the test changed.
TEST_F(SelectionConfigTest, WindowOkStoresAndCancelDoesNot)
{
    SelConfigForm w;
    EXPECT_EQ(w.windowTitle(), "Employee selection and test configuration window");
    EXPECT_EQ(w.findChild<QRadioButton*>("Identify_2"), w.Identify[2]);
    EXPECT_TRUE(w.OKBut->isDefault());
    w.Option3->setChecked(true);
    w.Identify[2]->setChecked(true);
    w.ShowLastPersonCheck->setChecked(true);
    const Settings before = s();
    w.CancelBut->click();
    EXPECT_EQ(s().BarCodeFlag, before.BarCodeFlag);
    EXPECT_EQ(s().EmployeeSelectionType, before.EmployeeSelectionType);
    EXPECT_EQ(s().ShowLastPerson, before.ShowLastPerson);

    SelConfigForm again;
    again.Option3->setChecked(true);
    again.Identify[2]->setChecked(true);
    again.ShowLastPersonCheck->setChecked(true);
    again.OKBut->click();
    EXPECT_EQ(s().BarCodeFlag, 2);
    EXPECT_EQ(s().EmployeeSelectionType, 2);
    EXPECT_EQ(s().DontShowNamesFlag, kTrue);
    EXPECT_EQ(s().TypeNameAllowed, kFalse);
    EXPECT_EQ(s().ShowLastPerson, kTrue);
}

// EditReaderBut opens the reader window modally, and the driver runs the scripted step inside it;
// pending() of 0 confirms the step ran. The reader window writes the settings on its own OK.
// Cancelling the selection window afterwards therefore keeps count 4, skip "1" from the end stored
// as -1, and port 5.
TEST_F(SelectionConfigTest, ReaderValuesOfTheReaderWindowSurviveCancelOfTheSelectionWindow)
{
    SelConfigForm w;
    ModalDriver driver;
    driver.on<ConFigReaderForm>([](ConFigReaderForm* r) {
        r->OptionMiddle->click();
        r->UseLastCharsTextBox->setText("4");
        r->SkipOptionLast->click();
        r->SkipCharsTextBox->setText("1");
        r->ProxComPortTextBox->setText("5");
        r->OKBut->click();
    });
    w.EditReaderBut->click();
    EXPECT_EQ(driver.pending(), 0);
    w.CancelBut->click();
    EXPECT_EQ(s().BarcodeUseCount, 4);
    EXPECT_EQ(s().BarcodeSkipCount, -1);
    EXPECT_EQ(s().ProximityComport, 5);
}

// The stored counts (4, -2) tick "Middle" and "skip last" and enable the skip frame. "Last"
// disables the skip box. "All" writes "0" into the count box and disables it. "Middle" enables the
// count box and the skip options again.
TEST_F(SelectionConfigTest, ReaderWindowOptionsEnableTheirBoxes)
{
    s().BarcodeUseCount = 4;
    s().BarcodeSkipCount = -2;
    ConFigReaderForm w;
    EXPECT_TRUE(w.OptionMiddle->isChecked());
    EXPECT_TRUE(w.SkipOptionLast->isChecked());
    EXPECT_TRUE(w.SkipFrame->isEnabled());
    w.OptionLast->click();
    EXPECT_FALSE(w.SkipCharsTextBox->isEnabled());
    EXPECT_TRUE(w.UseLastCharsTextBox->isEnabled());
    w.OptionAll->click();
    EXPECT_EQ(w.UseLastCharsTextBox->text(), "0");
    EXPECT_FALSE(w.UseLastCharsTextBox->isEnabled());
    w.OptionMiddle->click();
    EXPECT_TRUE(w.SkipOptionFirst->isEnabled());
    EXPECT_TRUE(w.UseLastCharsTextBox->isEnabled());
}

// "COM2" is refused with one message. The window stays open and both settings keep their defaults.
// Port "1" is then stored, the window is accepted, and the last message shown is the same-port
// warning.
TEST_F(SelectionConfigTest, ReaderWindowRefusalKeepsTheWindowAndTheSettings)
{
    ConFigReaderForm w;
    w.OptionLast->click();
    w.UseLastCharsTextBox->setText("8");
    w.ProxComPortTextBox->setText("COM2");
    w.OKBut->click();
    EXPECT_EQ(askedTexts().size(), 1);
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(s().BarcodeUseCount, 0);
    EXPECT_EQ(s().ProximityComport, 2);

    w.ProxComPortTextBox->setText("1"); // the tester's port: stored, then warned
    w.OKBut->click();
    EXPECT_EQ(askedTexts().last(), kSamePortMessage);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(s().BarcodeUseCount, 8);
    EXPECT_EQ(s().ProximityComport, 1);
}

} // namespace
