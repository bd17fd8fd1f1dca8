/*
 * Checks the text helpers behind the test window start and the start-up batch launch. Limit texts
 * and strap states are table-driven: each case sets a limit or a pair of enable flags and compares
 * every string produced. The batch test installs a recording process starter, so the command lines
 * that would be launched are captured and split back into program and arguments.
 */
#include "station/TestWindowStart.h"

#include "platform/ProcessStarter.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Registers itself as the process starter for its lifetime and records each start as the program
// and its arguments joined with '|'. The destructor clears the hook, so later tests cannot reach a
// destroyed object.
class RecordingStarter final : public ProcessStarter {
public:
    RecordingStarter() { setProcessStarter(this); }
    ~RecordingStarter() override { setProcessStarter(nullptr); }
    bool start(const QString& program, const QStringList& arguments) override
    {
        started << (QStringList{program} + arguments).join(u'|');
        return true;
    }
    QStringList started;
};

} // namespace

TEST(LimitTexts, LowLimitsAreCutToHundredthsAndHighLimitsShownAsHeld)
{
    struct Case {
        float limit;
        const char* low;
        const char* high;
    };
    // Low texts round to hundredths and drop the leading zero, so 1.996 becomes 2 and 0.0001
    // becomes 0. High texts keep the stored digits. Any limit of zero or below shows DipSw in
    // both.
    const Case cases[] = {
        {0.754f, " .75 Meg", " .754 Meg"},
        {10.5f, " 10.5 Meg", " 10.5 Meg"},
        {1.996f, " 2 Meg", " 1.996 Meg"},
        {0.0001f, " 0 Meg", " .0001 Meg"},
        {0, "DipSw", "DipSw"},
        {-1, "DipSw", "DipSw"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lowLimitText(c.limit), c.low) << c.limit;
        EXPECT_EQ(highLimitText(c.limit), c.high) << c.limit;
    }
}

TEST(StrapsShown, RequiredStrapsDecideTheUsedTextsTheGreyedStrapAndTheInstruction)
{
    const char* const all = "Please plug in wrist strap, Step on foot plate, Press and hold the button.";
    // Each row pairs the two enable flags with the expected label texts, greyed states and
    // instruction. A flag of -1 shows Required. A lone 0 shows not used, greys its strap and drops
    // its step from the instruction. A 0 on both straps shows if switch and keeps every step.
    struct {
        qint16 wrist, foot;
        const char* wristUsed;
        bool wristEnabled;
        const char* footUsed;
        bool footEnabled;
        const char* instruction;
    } const cases[] = {
        {-1, -1, "Required", true, "Required", true, all},
        {0, -1, "not used", false, "Required", true, "Step on foot plate, Press and hold the button."},
        {-1, 0, "Required", true, "not used", false, "Please plug in wrist strap, Press and hold the button."},
        {0, 0, "if switch", true, "if switch", true, all},
        // A flag of 1 is neither required nor not: its strap shows no state, and no strap is greyed.
        {1, 0, "", true, "", true, all},
        {0, 1, "", true, "", true, all},
        {1, -1, "", true, "Required", true, all},
        {-1, 1, "Required", true, "", true, all},
    };
    for (const auto& c : cases) {
        EmployeeRecord e;
        e.WristEnable = c.wrist;
        e.FootEnable = c.foot;
        const StrapsShown s = strapsShown(e);
        // Tags each failure with its flag pair, because every row runs the same assertions.
        const QString which = QStringLiteral("W %1 F %2").arg(c.wrist).arg(c.foot);
        EXPECT_EQ(s.wristUsed, c.wristUsed) << qPrintable(which);
        EXPECT_EQ(s.wristEnabled, c.wristEnabled) << qPrintable(which);
        EXPECT_EQ(s.footUsed, c.footUsed) << qPrintable(which);
        EXPECT_EQ(s.footEnabled, c.footEnabled) << qPrintable(which);
        EXPECT_EQ(s.instruction, c.instruction) << qPrintable(which);
    }
}

TEST(StrapsShown, EachLimitLabelTakesItsOwnLimit)
{
    EmployeeRecord e;
    e.WristMin = 0.754f;
    e.WristMax = 10.5f;
    e.FootMin = -1;
    e.FootMax = 50;
    // Each of the four labels is built from its own field: the low formats cut to hundredths, the
    // high ones keep the digits, and the negative foot minimum shows DipSw.
    const StrapsShown s = strapsShown(e);
    EXPECT_EQ(s.wristLo, " .75 Meg");
    EXPECT_EQ(s.wristHi, " 10.5 Meg");
    EXPECT_EQ(s.footLo, "DipSw");
    EXPECT_EQ(s.footHi, " 50 Meg");
}

TEST(StartUpBatchFiles, OnlyFilesOfTheProgramFolderStartAndTheTimeServerIsAHostName)
{
    ScratchDir dir;
    RecordingStarter starter;
    // A folder of the batch file's name is no batch file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("SYNCH.BAT"));
    runStartUpBatchFiles(dir.path());
    EXPECT_TRUE(starter.started.isEmpty());

    // An empty net.bat is enough for one start: ntpdate with -u and one last argument. That
    // argument must not begin with '-', which shows it is a host name rather than another option.
    dir.write("net.bat", "");
    runStartUpBatchFiles(dir.path());
    ASSERT_EQ(starter.started.size(), 1);
    const QStringList ntpdate = starter.started[0].split(u'|');
    ASSERT_EQ(ntpdate.size(), 3);
    EXPECT_EQ(ntpdate[0], "ntpdate");
    EXPECT_EQ(ntpdate[1], "-u");
    EXPECT_FALSE(ntpdate[2].startsWith(u'-'));
}
