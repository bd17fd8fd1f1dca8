/*
 * Tests judgeReadingLine, which parses one fixed-form tester line and judges the wrist and both
 * heel readings against the tester's or the employee's limits. It also tests chooseTesterReply,
 * which turns the three verdicts into a reply code. A Line holds the fields of the tester's
 * example line and text() joins them; with() copies a Line with one or two fields replaced, so
 * each row names only what it changes. judge() wraps judgeReadingLine with default Settings. The
 * cases() table drives one parameterised test that checks state, fail flags, verdicts, labels,
 * message and reply together, and the other tests cover column checks, number parsing, scales,
 * limit labels, the good-also message and the reply table's pulse timing.
 */
#include "station/ReadingVerdict.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A tester line built from its fields; the defaults are the tester's example line.
struct Line {
    // On the 100 scale each reading and limit is five characters with the point third, and each
    // status is two characters, so the default line is 71 characters long.
    QString wrist = "05.67", wristStatus = "OK";
    QString left = "30.12", leftStatus = "OK";
    QString right = "50.45", rightStatus = "OK";
    QString wristLo = "00.50", wristHi = "10.00", footLo = "00.75", footHi = "50.00";

    QString text() const
    {
        // The fields sit at fixed columns: wrist reading 3-7 and status 10-11, left 16-20 and
        // 23-24, right 29-33 and 36-37, then the limits at 40-44, 49-53, 57-61 and 66-70, with the
        // closing M at 71.
        return "W=" + wrist + "M=" + wristStatus + ", L=" + left + "M=" + leftStatus + ", R=" + right +
               "M=" + rightStatus + ", " + wristLo + "M<W<" + wristHi + "M, " + footLo + "M<F<" + footHi + "M";
    }
};

// The same line on the 1000-megohm scale.
Line line1000()
{
    // On this scale the point sits fourth, as in 005.6; the foot high limit of 060.0 keeps the
    // 050.4 right heel in range, so this line passes as it stands.
    Line l;
    l.wrist = "005.6";
    l.left = "030.1";
    l.right = "050.4";
    l.wristLo = "000.5";
    l.wristHi = "010.0";
    l.footLo = "000.7";
    l.footHi = "060.0";
    return l;
}

// Every argument defaults to -1. The rows show that an enable of -1 makes the strap required, 0
// marks it not used, and a limit of -1 leaves the tester's limit in force.
EmployeeRecord employee(qint16 wristEnable = -1, qint16 footEnable = -1, float wristMin = -1, float wristMax = -1,
                        float footMin = -1, float footMax = -1)
{
    EmployeeRecord e;
    e.LastName = "Pellwick";
    e.FirstName = "Arlo";
    e.FullName = "Pellwick, Arlo";
    e.EmployeeID = "12-345";
    e.WristEnable = wristEnable;
    e.FootEnable = footEnable;
    e.WristMin = wristMin;
    e.WristMax = wristMax;
    e.FootMin = footMin;
    e.FootMax = footMax;
    return e;
}

// The setting defaults to 0, so no table row expects a good-also label; the three-argument form is
// called, with no previous reading.
Judgement judge(const QString& text, const EmployeeRecord& e = employee(), qint16 showNonRequired = 0)
{
    Settings s;
    s.ShowNonRequiredStrapResults = showNonRequired;
    return judgeReadingLine(text, e, s);
}

struct Message {
    const char* title;
    const char* text;
};
// Titles and texts are compared exactly, so their double spaces and uneven capitals are part of
// what is checked.
const Message kPass{"OK", "Readings OK thank you.  Please press the Enter key or click on Cancel."};
const Message kComFail{"Communications failure", "Communications failure.  Try pressing the switch longer."};
const Message kWristLow{"Wrist Low", "Wrist strap is low. Check and try again."};
const Message kLeftLow{"Left Foot Low", "Left heel is low.  Check and try again."};
const Message kRightLow{"Right Foot Low", "Right heel is low.  Check and try again."};
const Message kWristHigh{"Wrist high", "Wrist strap is high.  Make sure it is connected and try again."};
const Message kLeftHigh{"Left foot high", "Left heel is high.  Make sure it is connected and try again."};
const Message kRightHigh{"Right foot high", "Right heel is high. Make sure it is connected and try again."};

// The result label of every strap on a communication failure.
const char* const kNoLine = "    -    ";

struct Case {
    const char* name;
    QString text;
    EmployeeRecord person;
    // Expected TestState. A single fault gives 1, 2 or 3 for wrist, left or right low, 5, 6 or 7
    // for high, and 16 for a communication failure; with several faults the rows expect the
    // largest, so wrist low plus right high gives 7.
    qint16 state;
    // Expected FailFlags, one bit per fault: 1, 2, 4 for wrist, left, right low, 8, 16, 32 for
    // high and 128 for a communication failure, so wrist low plus right high gives 33.
    qint16 flags;
    const char *wristVerdict, *leftVerdict, *rightVerdict;
    const char *wristLabel, *leftLabel, *rightLabel;
    Message message;
    int reply; // -1: none
};

// Takes the Line by value, so the base Line is left as it was; the member pointer picks the field
// that gets the new text.
Line with(Line l, QString Line::*field, const char* value)
{
    l.*field = value;
    return l;
}

// Sets two fields at once; the all-low row sets three by nesting a one-field call inside this one.
Line with(Line l, QString Line::*a, const char* va, QString Line::*b, const char* vb)
{
    l.*a = va;
    l.*b = vb;
    return l;
}

// Most rows start from the example line with a foot high limit that lets every strap pass.
Line passing()
{
    // The example line's right heel reads 50.45, above its 50.00 limit; raising that limit to
    // 60.00 lets all three straps pass.
    return with(Line{}, &Line::footHi, "60.00");
}

Line passing1000()
{
    // Needs no change, since the 060.0 foot high limit already lets every strap pass.
    return line1000();
}

QString cutTo70(const QString& text)
{
    // Drops the closing M, leaving 70 characters, one short of a full line.
    return text.left(70);
}

// Reply codes follow the strap whose fault sets the state: 254 wrist low, 252 wrist high, 248 left
// low, 240 left high, 224 right low, 192 right high, and 255 when all pass; a communication
// failure sends no reply.
std::vector<Case> cases()
{
    // A reading equal to its limit is good, but 99.99, or 999.9 on the 1000 scale, is over range
    // and high even when the limit equals it. A low limit counts on the 100 scale only from 0.005
    // up, never when the tester's is zero, and on the 1000 scale from 0.001. A 0 flag beside a -1
    // flag marks that strap not used. With both flags 0, a strap is dropped only when the statuses
    // show just the other measured.
    return {
        {"ExampleRightHeelHigh", Line{}.text(), employee(), 7, 32, "Wok", "Lok", "Rhi", "  OK     = 5.67 Meg",
         "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg", kRightHigh, 192},
        {"ExampleWithRoomAboveAllPass", passing().text(), employee(), 0, 0, "Wok", "Lok", "Rok", "  OK     = 5.67 Meg",
         "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"WristAtTopOfScaleIsOverRange", with(passing(), &Line::wrist, "99.99").text(), employee(), 5, 8, "Whi", "Lok",
         "Rok", "**HIGH** > 100 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kWristHigh, 252},
        {"ReadingEqualToHighLimitIsGood", with(passing(), &Line::wrist, "10.00").text(), employee(), 0, 0, "Wok", "Lok",
         "Rok", "  OK     = 10 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"ReadingEqualToLowLimitIsGood", with(passing(), &Line::left, "00.75").text(), employee(), 0, 0, "Wok", "Lok",
         "Rok", "  OK     = 5.67 Meg", "  OK     = .75 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"JustBelowLowLimitIsLow", with(passing(), &Line::left, "00.74").text(), employee(), 2, 2, "Wok", "Llo", "Rok",
         "  OK     = 5.67 Meg", "**LOW** = .74 Meg", "  OK     = 50.45 Meg", kLeftLow, 248},
        {"JustAboveHighLimitIsHigh", with(passing(), &Line::left, "60.01").text(), employee(), 6, 16, "Wok", "Lhi",
         "Rok", "  OK     = 5.67 Meg", "**HIGH** = 60.01 Meg", "  OK     = 50.45 Meg", kLeftHigh, 240},
        {"Reading9998AtLimit9998IsGood", with(passing(), &Line::right, "99.98", &Line::footHi, "99.98").text(),
         employee(), 0, 0, "Wok", "Lok", "Rok", "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "  OK     = 99.98 Meg",
         kPass, 255},
        {"Reading9999AtLimit9999IsOverRange", with(passing(), &Line::right, "99.99", &Line::footHi, "99.99").text(),
         employee(), 7, 32, "Wok", "Lok", "Rhi", "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** > 100 Meg",
         kRightHigh, 192},
        {"LowLimitOf0005IsTestedOn100Scale", with(passing(), &Line::wrist, "00.00").text(), employee(-1, -1, 0.005f), 1,
         1, "Wlo", "Lok", "Rok", "**LOW** = 0 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kWristLow, 254},
        {"LowLimit0001IsNotTestedOn100Scale", with(passing(), &Line::wrist, "00.00").text(), employee(-1, -1, 0.001f),
         0, 0, "Wok", "Lok", "Rok", "  OK     = 0 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"LowLimitJustBelow0005IsNotTestedOn100Scale", with(passing(), &Line::wrist, "00.00").text(),
         employee(-1, -1, 0.0049f), 0, 0, "Wok", "Lok", "Rok", "  OK     = 0 Meg", "  OK     = 30.12 Meg",
         "  OK     = 50.45 Meg", kPass, 255},
        {"TesterLowLimitZeroIsNotTestedOn100Scale",
         with(passing(), &Line::wrist, "00.00", &Line::wristLo, "00.00").text(), employee(), 0, 0, "Wok", "Lok", "Rok",
         "  OK     = 0 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"LowLimit0001IsTestedOn1000Scale", with(passing1000(), &Line::wrist, "000.0").text(), employee(-1, -1, 0.001f),
         1, 1, "Wlo", "Lok", "Rok", "**LOW** = 0 Meg", "  OK     = 30.1 Meg", "  OK     = 50.4 Meg", kWristLow, 254},
        {"LowLimit0004IsTestedOn1000Scale", with(passing1000(), &Line::left, "000.0").text(),
         employee(-1, -1, -1, -1, 0.004f), 2, 2, "Wok", "Llo", "Rok", "  OK     = 5.6 Meg", "**LOW** = 0 Meg",
         "  OK     = 50.4 Meg", kLeftLow, 248},
        {"TesterLowLimitZeroOn1000ScaleLetsZeroPass",
         with(passing1000(), &Line::wrist, "000.0", &Line::wristLo, "000.0").text(), employee(), 0, 0, "Wok", "Lok",
         "Rok", "  OK     = 0 Meg", "  OK     = 30.1 Meg", "  OK     = 50.4 Meg", kPass, 255},
        {"Reading9998AtLimit9998IsGoodOn1000Scale",
         with(passing1000(), &Line::right, "999.8", &Line::footHi, "999.8").text(), employee(), 0, 0, "Wok", "Lok",
         "Rok", "  OK     = 5.6 Meg", "  OK     = 30.1 Meg", "  OK     = 999.8 Meg", kPass, 255},
        {"Reading9999IsOverRangeOn1000Scale", with(passing1000(), &Line::right, "999.9", &Line::footHi, "999.9").text(),
         employee(), 7, 32, "Wok", "Lok", "Rhi", "  OK     = 5.6 Meg", "  OK     = 30.1 Meg", "**HIGH** > 1000 Meg",
         kRightHigh, 192},
        {"EmployeeLimitsReplaceTheTesters", passing().text(), employee(-1, -1, 6.0f, -1, -1, 40.0f), 7, 33, "Wlo",
         "Lok", "Rhi", "**LOW** = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg",
         Message{"Multiple problems", " Wrist is Low. Right foot is high."}, 192},
        {"WristLowAndRightHigh", with(Line{}, &Line::wrist, "00.10").text(), employee(), 7, 33, "Wlo", "Lok", "Rhi",
         "**LOW** = .1 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg",
         Message{"Multiple problems", " Wrist is Low. Right foot is high."}, 192},
        {"AllThreeLow",
         with(with(passing(), &Line::wrist, "00.10"), &Line::left, "00.20", &Line::right, "00.30").text(), employee(),
         3, 7, "Wlo", "Llo", "Rlo", "**LOW** = .1 Meg", "**LOW** = .2 Meg", "**LOW** = .3 Meg",
         Message{"Multiple problems", " Wrist is Low. Left foot is low. Right foot is low."}, 224},
        {"WristAndLeftHigh", with(passing(), &Line::wrist, "12.00", &Line::left, "99.99").text(), employee(), 6, 24,
         "Whi", "Lhi", "Rok", "**HIGH** = 12 Meg", "**HIGH** > 100 Meg", "  OK     = 50.45 Meg",
         Message{"Multiple problems", " Wrist is high. Left foot is high."}, 240},
        {"RightLowOnly", with(passing(), &Line::right, "00.10").text(), employee(), 3, 4, "Wok", "Lok", "Rlo",
         "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "**LOW** = .1 Meg", kRightLow, 224},
        {"WristOnlyEmployeeHeelsNotUsed", with(Line{}, &Line::left, "99.99").text(), employee(-1, 0), 0, 0, "Wok",
         "L- ", "R- ", "  OK     = 5.67 Meg", "not used > 100 Meg", "not used = 50.45 Meg", kPass, 255},
        {"HeelsOnlyEmployeeWristNotUsed", with(passing(), &Line::wrist, "99.99").text(), employee(0, -1), 0, 0, "W- ",
         "Lok", "Rok", "not used > 100 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"NotUsedOn1000Scale", with(passing1000(), &Line::left, "999.9").text(), employee(-1, 0), 0, 0, "Wok", "L- ",
         "R- ", "  OK     = 5.6 Meg", "not used > 1000 Meg", "not used = 50.4 Meg", kPass, 255},
        {"NothingRequiredSwitchOnFeet", with(Line{}, &Line::wristStatus, "--").text(), employee(0, 0), 7, 32, "W- ",
         "Lok", "Rhi", "not used = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg", kRightHigh, 192},
        {"NothingRequiredSwitchOnWrist", with(Line{}, &Line::leftStatus, "--").text(), employee(0, 0), 0, 0, "Wok",
         "L- ", "R- ", "  OK     = 5.67 Meg", "not used = 30.12 Meg", "not used = 50.45 Meg", kPass, 255},
        {"NothingRequiredBothMeasuredJudgesAll", Line{}.text(), employee(0, 0), 7, 32, "Wok", "Lok", "Rhi",
         "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg", kRightHigh, 192},
        {"NothingRequiredNeitherMeasuredJudgesAll",
         with(Line{}, &Line::wristStatus, "--", &Line::leftStatus, "--").text(), employee(0, 0), 7, 32, "Wok", "Lok",
         "Rhi", "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg", kRightHigh, 192},
        // A flag of 1 is neither required nor not: no strap is left out, whatever the tester measured.
        {"WristFlagOfOneWithHeelsNotRequiredJudgesAll", with(Line{}, &Line::leftStatus, "--").text(), employee(1, 0), 7,
         32, "Wok", "Lok", "Rhi", "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg", kRightHigh,
         192},
        {"HeelFlagOfOneWithWristNotRequiredJudgesAll", with(Line{}, &Line::wristStatus, "--").text(), employee(0, 1), 7,
         32, "Wok", "Lok", "Rhi", "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg", kRightHigh,
         192},
        {"BothRequiredIgnoresNotMeasuredStatus", with(Line{}, &Line::wristStatus, "--").text(), employee(), 7, 32,
         "Wok", "Lok", "Rhi", "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "**HIGH** = 50.45 Meg", kRightHigh, 192},
        {"TesterStatusLettersAreNotUsed", with(passing(), &Line::wristStatus, "HI", &Line::rightStatus, "LO").text(),
         employee(), 0, 0, "Wok", "Lok", "Rok", "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg",
         kPass, 255},
        {"CharactersAfterColumn71AreIgnored", passing().text() + "\r\nW=garbage", employee(), 0, 0, "Wok", "Lok", "Rok",
         "  OK     = 5.67 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"NumberFieldReadsItsLeadingNumber", with(passing(), &Line::wrist, " 5.x7").text(), employee(), 0, 0, "Wok",
         "Lok", "Rok", "  OK     = 5 Meg", "  OK     = 30.12 Meg", "  OK     = 50.45 Meg", kPass, 255},
        {"SeventyCharactersIsCommunicationFailure", cutTo70(passing().text()), employee(), 16, 128, "", "", "", kNoLine,
         kNoLine, kNoLine, kComFail, -1},
        {"OneNumberIn1000FormatIsCommunicationFailure", with(passing(), &Line::right, "050.4").text(), employee(), 16,
         128, "", "", "", kNoLine, kNoLine, kNoLine, kComFail, -1},
        {"UnknownStatusIsCommunicationFailure", with(passing(), &Line::leftStatus, "ok").text(), employee(), 16, 128,
         "", "", "", kNoLine, kNoLine, kNoLine, kComFail, -1},
    };
}

// GoogleTest prints a parameter through this, so a failing row shows its name instead of the raw
// bytes of the Case.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class JudgeTable : public ::testing::TestWithParam<Case> {};

TEST_P(JudgeTable, VerdictsLabelsMessageAndReply)
{
    const Case& c = GetParam();
    const Judgement j = judge(c.text, c.person);
    EXPECT_EQ(j.reading.TestState, c.state);
    EXPECT_EQ(j.reading.FailFlags, c.flags);
    EXPECT_EQ(j.reading.WristVerdict, c.wristVerdict);
    EXPECT_EQ(j.reading.LeftVerdict, c.leftVerdict);
    EXPECT_EQ(j.reading.RightVerdict, c.rightVerdict);
    EXPECT_EQ(j.WristResultLabel, c.wristLabel);
    EXPECT_EQ(j.LeftResultLabel, c.leftLabel);
    EXPECT_EQ(j.RightResultLabel, c.rightLabel);
    EXPECT_EQ(j.messageTitle, c.message.title);
    EXPECT_EQ(j.messageText, c.message.text);
    // The pass message is expected exactly when the state is 0.
    EXPECT_EQ(j.passMessage, c.state == 0);
    // Rows with reply -1 are communication failures, for which no reply may be present.
    if (c.reply < 0)
        EXPECT_FALSE(j.reply.has_value());
    else
        EXPECT_EQ(j.reply.value_or(TesterReply{0, 0, 0}).code, c.reply);
}

// Each test is named after its row, so row names must stay unique and valid as GoogleTest names.
INSTANTIATE_TEST_SUITE_P(Lines, JudgeTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ReadingVerdict, EveryBrokenLiteralPointOrLengthIsCommunicationFailure)
{
    const QString good = passing().text();
    // The unchanged line must have the full length and parse cleanly, or the broken-column checks
    // below would prove nothing.
    ASSERT_EQ(good.size(), kReadingLineLength);
    ASSERT_EQ(judge(good).reading.ReadingError, 0);
    // One character changed at each column the line's form fixes.
    const int fixedColumns[] = {1, 2, 8, 9, 12, 13, 14, 15, 21, 22, 25, 26, 27, 28, 45, 46, 47, 48, 62, 63, 64, 65, 71};
    for (int column : fixedColumns) {
        QString broken = good;
        // The list is 1-based, hence the minus one; '#' matches none of the expected characters.
        broken[column - 1] = u'#';
        const Judgement j = judge(broken);
        EXPECT_EQ(j.reading.ReadingError, -1) << "column " << column;
        EXPECT_EQ(j.reading.TestState, 16) << "column " << column;
        EXPECT_EQ(j.reading.FailFlags, 128) << "column " << column;
    }
    // Each point of the 100 scale moved into the field.
    for (int column : {5, 18, 31, 42, 51, 59, 68}) {
        QString broken = good;
        broken[column - 1] = u'0';
        EXPECT_EQ(judge(broken).reading.ReadingError, -1) << "point " << column;
    }
    // Columns 34-39 and 54-56 are not checked.
    QString loose = good;
    loose.replace(33, 6, "??????");
    loose.replace(53, 3, "???");
    EXPECT_EQ(judge(loose).reading.ReadingError, 0);
    // An empty line, one character, a 40-character cut and a lowercased line whose letters no
    // longer match all fail as communication.
    for (const QString& text : {QString(), QString("W"), good.left(40), good.toLower()})
        EXPECT_EQ(judge(text).reading.TestState, 16) << text.toStdString();
}

TEST(ReadingVerdict, CommunicationFailureKeepsThePreviousVerdicts)
{
    // Verdicts from an earlier reading, passed in as the fourth argument.
    TestReading previous;
    previous.WristVerdict = "Wok";
    previous.LeftVerdict = "Lhi";
    previous.RightVerdict = "R- ";
    Settings s;
    // A seven-character line cannot parse, so the earlier verdicts must come back unchanged.
    const Judgement j = judgeReadingLine("W=05.67", employee(), s, previous);
    EXPECT_EQ(j.reading.ReadingError, -1);
    EXPECT_EQ(j.reading.WristVerdict, "Wok");
    EXPECT_EQ(j.reading.LeftVerdict, "Lhi");
    EXPECT_EQ(j.reading.RightVerdict, "R- ");
    // The labels are optional, and none is set when nothing was parsed.
    EXPECT_FALSE(j.WristLoLabel || j.WristHiLabel || j.FootLoLabel || j.FootHiLabel || j.OtherStrapLabel);
}

TEST(ReadingVerdict, ScaleReadingsAndAppliedLimits)
{
    // Wrist max 5.5 replaces the tester's 10.00 and the heels are not used, so the 99.99 left
    // reading shows how a not-used over-range heel is stored.
    const Judgement j100 = judge(with(Line{}, &Line::left, "99.99").text(), employee(-1, 0, -1, 5.5f));
    EXPECT_EQ(j100.reading.ReadingScale100, -1);
    EXPECT_EQ(j100.reading.WristReading, 5.67f);
    EXPECT_EQ(j100.reading.LeftReading, 100.0f); // a heel that is not used is held at full scale
    EXPECT_EQ(j100.reading.RightReading, 50.45f);
    // The applied limits mix sources: the employee's 5.5 wrist high and the tester's limits for
    // the rest.
    EXPECT_EQ(j100.WristLoLimit, 0.5f);
    EXPECT_EQ(j100.WristHiLimit, 5.5f);
    EXPECT_EQ(j100.FootLoLimit, 0.75f);
    EXPECT_EQ(j100.FootHiLimit, 50.0f);

    const Judgement j1000 = judge(with(passing1000(), &Line::wrist, "999.9").text(), employee(0, -1));
    EXPECT_EQ(j1000.reading.ReadingScale100, 0);
    EXPECT_EQ(j1000.reading.WristReading, 999.9f); // a wrist that is not used keeps its reading
    EXPECT_EQ(j1000.WristResultLabel, "not used > 1000 Meg");
    // The same 999.9 on a used wrist is stored as the full scale of 1000.
    EXPECT_EQ(judge(with(passing1000(), &Line::wrist, "999.9").text()).reading.WristReading, 1000.0f);
    // A -- status clears the measured flag, the wrist's status for the wrist and the left heel's
    // for the feet; with OK the flag stays -1.
    EXPECT_EQ(judge(with(Line{}, &Line::wristStatus, "--").text()).reading.WristMeasured, 0);
    EXPECT_EQ(judge(with(Line{}, &Line::leftStatus, "--").text()).reading.FootMeasured, 0);
    EXPECT_EQ(judge(Line{}.text()).reading.FootMeasured, -1);
}

TEST(ReadingVerdict, LimitLabelsShowOnlyTheTestersLimits)
{
    // Tester limits print without leading zeros or zeros after the point, with one space in front.
    const Judgement example = judge(Line{}.text());
    EXPECT_EQ(example.WristLoLabel, " .5 Meg");
    EXPECT_EQ(example.WristHiLabel, " 10 Meg");
    EXPECT_EQ(example.FootLoLabel, " .75 Meg");
    EXPECT_EQ(example.FootHiLabel, " 50 Meg");

    // A high limit of 99.98 shows as the full scale, 100 with no space in front, while 99.99 keeps
    // its digits; the 1000 scale does the same with 999.8.
    EXPECT_EQ(judge(with(Line{}, &Line::footHi, "99.98").text()).FootHiLabel, "100 Meg");
    EXPECT_EQ(judge(with(Line{}, &Line::footHi, "99.99").text()).FootHiLabel, " 99.99 Meg");
    EXPECT_EQ(judge(with(line1000(), &Line::footHi, "999.8").text()).FootHiLabel, "1000 Meg");
    EXPECT_EQ(judge(with(line1000(), &Line::wristHi, "099.9").text()).WristHiLabel, " 99.9 Meg");

    // Employee wrist min 0.75, wrist max 0, foot min 2.0 and no foot max: the label is absent
    // wherever the employee's limit took over.
    const Judgement own = judge(Line{}.text(), employee(-1, -1, 0.75f, 0, 2.0f, -1));
    EXPECT_FALSE(own.WristLoLabel.has_value());
    EXPECT_EQ(own.WristHiLabel, " 10 Meg"); // 0 is not greater than 0: the tester's limit applies
    EXPECT_FALSE(own.FootLoLabel.has_value());
    EXPECT_EQ(own.FootHiLabel, " 50 Meg");
}

TEST(ReadingVerdict, GoodAlsoMessage)
{
    // A show value of -1 turns the setting on; expected is the OtherStrapLabel text, or none.
    struct {
        const char* name;
        QString text;
        EmployeeRecord person;
        qint16 show;
        std::optional<QString> expected;
    } const rows[] = {
        {"heels only, all in range", passing().text(), employee(0, -1), -1, "Wrist Strap is good also."},
        {"both required, all in range", passing().text(), employee(), -1, "Foot Straps are good also."},
        {"wrist only, all in range", passing().text(), employee(-1, 0), -1, "Foot Straps are good also."},
        {"wrist flag of 1, heels required, all in range", passing().text(), employee(1, -1), -1,
         "Foot Straps are good also."},
        {"setting off", passing().text(), employee(0, -1), 0, std::nullopt},
        {"wrist at its high limit", with(passing(), &Line::wrist, "10.00").text(), employee(0, -1), -1, std::nullopt},
        {"not used heel over range", with(passing(), &Line::left, "99.99").text(), employee(-1, 0), -1, std::nullopt},
        {"low limit below 0.005 is tested here", with(passing(), &Line::wrist, "00.00").text(),
         employee(-1, -1, 0.001f), -1, std::nullopt},
        {"a fault", Line{}.text(), employee(), -1, std::nullopt},
    };
    // The message names the wrist when only the heels are required and the feet otherwise. It is
    // withheld when the setting is off, when there is a fault, or when a reading sits at its high
    // limit. A not-used heel over range also withholds it, and so does a 0.001 minimum that a zero
    // wrist misses, though the 100-scale verdict skips that minimum.
    for (const auto& row : rows)
        EXPECT_EQ(judge(row.text, row.person, row.show).OtherStrapLabel, row.expected) << row.name;
}

TEST(ReadingVerdict, NumberFieldsTakeDigitsAndOnePointOnly)
{
    // A sign is not part of a reading; the field reads as the number it begins with, or 0.
    EXPECT_EQ(judge(with(passing(), &Line::wrist, "-1.00").text()).reading.WristReading, 0.0f);
    // Leading spaces are skipped, and a bare point reads as the fraction after it.
    EXPECT_EQ(judge(with(passing(), &Line::wrist, "  .50").text()).reading.WristReading, 0.5f);
    // A point followed by a non-digit yields 0.
    EXPECT_EQ(judge(with(passing(), &Line::wrist, "  .x5").text()).reading.WristReading, 0.0f);
    // No exponent is read: 1E2.0 stops at the E and gives 1.
    EXPECT_EQ(judge(with(passing1000(), &Line::wrist, "1E2.0").text()).reading.WristReading, 1.0f);
    // A second point ends the number, so 07.5. gives 7.5; limits are read the same way as
    // readings.
    EXPECT_EQ(judge(with(passing(), &Line::wristHi, "07.5.").text()).WristHiLimit, 7.5f);
}

TEST(TesterReply, TableRowsFollowTheBitAndIntervalRules)
{
    // In the mixed rows a right heel fault wins over the left's and a left's over the wrist's; ok,
    // not-used and empty verdicts all give 255.
    struct {
        const char *wrist, *left, *right;
        TesterReply reply;
    } const rows[] = {
        {"Wok", "Lok", "Rlo", {224, 330, 328}},
        {"Wok", "Lok", "Rhi", {192, 385, 383}},
        {"Wok", "Llo", "Rok", {248, 220, 218}},
        {"Wok", "Lhi", "Rok", {240, 275, 273}},
        {"Wlo", "Lok", "Rok", {254, 110, 108}},
        {"Whi", "Lok", "Rok", {252, 165, 163}},
        {"Wok", "Lok", "Rok", {255, 55, 41}},
        {"W- ", "L- ", "R- ", {255, 55, 41}},
        {"Wlo", "Lok", "Rhi", {192, 385, 383}},
        {"Whi", "Llo", "Rok", {248, 220, 218}},
        {"", "", "", {255, 55, 41}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(chooseTesterReply(row.wrist, row.left, row.right), row.reply) << row.wrist << row.left << row.right;

    // Seven data bits go out: each pulse is 55 ms per 0 bit, the start bit included.
    for (const TesterReplyRow& row : TesterReplyCode) {
        // The start bit always counts as a zero, so 224, whose low seven bits hold five zeros,
        // gets 6 × 55 = 330 ms, and 255 gets 55.
        int zeros = 1;
        for (int bit = 0; bit < 7; ++bit)
            zeros += (row.code >> bit) & 1 ? 0 : 1;
        EXPECT_EQ(row.pulseMs, 55 * zeros) << int(row.code);
    }
}

} // namespace
