/*
 * Checks buildSimulatorLine, which turns the simulator's boxes, rocker position and com-fail
 * check, together with an employee's limits, into the tester line. It also returns the values and
 * limits that line uses. Each table row pairs its inputs, built by boxes() and employee(), with
 * the exact line expected. Limits that default to -1 leave the tester's own limits 0.50<W<10.00
 * and 0.75<F<50.00 in place.
 */
#include "station/SimulatorLine.h"

#include <gtest/gtest.h>

namespace {

using Rocker = SimulatorControls::Rocker;

// Mirrors the four EmployeeRecord limit fields; -1 means the employee has no limit of their own.
struct Limits {
    float wristMin = -1, wristMax = -1, footMin = -1, footMax = -1;
};

struct Case {
    const char* what;
    SimulatorControls controls;
    Limits limits;
    const char* line;
};

SimulatorControls boxes(const char* wrist, const char* left, const char* right, Rocker position)
{
    SimulatorControls c;
    c.WristText = QString::fromLatin1(wrist);
    c.LeftText = QString::fromLatin1(left);
    c.RightText = QString::fromLatin1(right);
    c.position = position;
    return c;
}

// Only the four limits are set; every other field keeps its default.
EmployeeRecord employee(const Limits& l)
{
    EmployeeRecord p;
    p.WristMin = l.wristMin;
    p.WristMax = l.wristMax;
    p.FootMin = l.footMin;
    p.FootMax = l.footMax;
    return p;
}

TEST(SimulatorLine, LinesForTheControlsAndTheEmployee)
{
    // Default controls plus the check box, so the line keeps the design values but starts with X
    // instead of W.
    SimulatorControls comFail;
    comFail.ComFailCheck = true;
    // Worked rows: a feet reading of 0.74 is LO while 0.75, equal to the low limit, is OK. 99.981
    // and " 99.99x" both read as over range, 99.99. Halves round away from zero: 5.675→05.68,
    // 10.125→10.13, 0.004→00.00. A foot high limit of 500 is held at 99.98, and a wrist limit of
    // 100 prints as 100.00, making the line one character longer.
    const Case cases[] = {
        {"design values, wrist position",
         {},
         {},
         "W=05.67M=OK, L=30.12M=--, R=50.45M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"middle position measures nothing",
         boxes("5.67", "30.12", "50.45", Rocker::Middle),
         {},
         "W=05.67M=--, L=30.12M=--, R=50.45M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"feet position, right heel above 50",
         boxes("5.67", "30.12", "50.45", Rocker::Feet),
         {},
         "W=05.67M=--, L=30.12M=OK, R=50.45M=HI, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"feet low, and equal to the low limit is not low",
         boxes("1", "0.74", "0.75", Rocker::Feet),
         {},
         "W=01.00M=--, L=00.74M=LO, R=00.75M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"wrist low",
         boxes("0.49", "1", "1", Rocker::Wrist),
         {},
         "W=00.49M=LO, L=01.00M=--, R=01.00M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"wrist at its high limit is good",
         boxes("10", "1", "1", Rocker::Wrist),
         {},
         "W=10.00M=OK, L=01.00M=--, R=01.00M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"wrist over range becomes 99.99",
         boxes("150", "1", "1", Rocker::Wrist),
         {},
         "W=99.99M=HI, L=01.00M=--, R=01.00M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"99.98 stays, a little more is over range",
         boxes("99.98", "99.981", " 99.99x", Rocker::Middle),
         {},
         "W=99.98M=--, L=99.99M=--, R=99.99M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"numbers rounded half away from zero",
         boxes("5.675", "10.125", "0.004", Rocker::Middle),
         {},
         "W=05.68M=--, L=10.13M=--, R=00.00M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"boxes without a number read as 0",
         boxes("", "abc", "  7.5 Meg", Rocker::Middle),
         {},
         "W=00.00M=--, L=00.00M=--, R=07.50M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
        {"employee limits of 0 or more replace the tester's",
         boxes("0.2", "3", "3", Rocker::Wrist),
         {0, 2.5f, 1, 40},
         "W=00.20M=OK, L=03.00M=--, R=03.00M=--, 00.00M<W<02.50M, 01.00M<F<40.00M"},
        {"employee's own wrist high limit",
         boxes("3", "3", "3", Rocker::Wrist),
         {-1, 2.5f, -1, -1},
         "W=03.00M=HI, L=03.00M=--, R=03.00M=--, 00.50M<W<02.50M, 00.75M<F<50.00M"},
        {"foot high limit held at 99.98",
         boxes("1", "60", "99.99", Rocker::Feet),
         {-1, -1, -1, 500},
         "W=01.00M=--, L=60.00M=OK, R=99.99M=HI, 00.50M<W<10.00M, 00.75M<F<99.98M"},
        {"a wrist limit of 100 lengthens the line",
         boxes("5.67", "1", "1", Rocker::Wrist),
         {-1, 100, -1, -1},
         "W=05.67M=OK, L=01.00M=--, R=01.00M=--, 00.50M<W<100.00M, 00.75M<F<50.00M"},
        {"communication failure",
         comFail,
         {},
         "X=05.67M=OK, L=30.12M=--, R=50.45M=--, 00.50M<W<10.00M, 00.75M<F<50.00M"},
    };
    for (const Case& c : cases) {
        // The row's description is added to the failure message, so a mismatch names its scenario.
        const SimulatedReading r = buildSimulatorLine(c.controls, employee(c.limits));
        EXPECT_EQ(r.TesterBuffer, QString::fromLatin1(c.line)) << c.what;
    }
}

TEST(SimulatorLine, DesignValuesGiveAFullTesterLineAndItsLimits)
{
    // Default controls and a default record yield the design values and the tester's own limits.
    const SimulatedReading r = buildSimulatorLine({}, EmployeeRecord{});
    // The design-value line is 71 characters long.
    EXPECT_EQ(r.TesterBuffer.size(), 71);
    EXPECT_EQ(r.WristLoLimit, 0.5f);
    EXPECT_EQ(r.WristHiLimit, 10.0f);
    EXPECT_EQ(r.FootLoLimit, 0.75f);
    EXPECT_EQ(r.FootHiLimit, 50.0f);
    EXPECT_EQ(r.WristText, QStringLiteral("5.67"));
}

TEST(SimulatorLine, OverRangeBoxesReadNinetyNineNinetyNine)
{
    // Wrist limits of 0–20 are used as given. The foot high limit of 150 is held at 99.98, so the
    // right box (1e9, read as 99.99) is HI. The left box, 99.98, equals that limit and is OK.
    Limits own{0, 20, 0, 150};
    const SimulatedReading r = buildSimulatorLine(boxes("150", "99.98", "1e9", Rocker::Feet), employee(own));
    EXPECT_EQ(r.WristText, QStringLiteral("99.99"));
    EXPECT_EQ(r.LeftText, QStringLiteral("99.98"));
    EXPECT_EQ(r.RightText, QStringLiteral("99.99"));
    EXPECT_EQ(r.WristLoLimit, 0.0f);
    EXPECT_EQ(r.FootHiLimit, 99.98f);
    EXPECT_EQ(r.TesterBuffer,
              QStringLiteral("W=99.99M=--, L=99.98M=OK, R=99.99M=HI, 00.00M<W<20.00M, 00.00M<F<99.98M"));
}

} // namespace
