/*
 * Checks the numtext helpers that read and write numbers as text. leadingNumber reads the longest
 * number at the start of a text, skipping leading blanks, and reports through its flag whether it
 * found one; isNumber accepts a text only if the whole trimmed text is one number. basicSingle and
 * basicInt write a leading blank for values that are not negative, a minus sign otherwise, and no
 * zero before the point. roundHalfEven sends ties to the even integer, while fixedHalfAway pads
 * the integer part with zeros and rounds ties away from zero.
 */
#include "records/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace numtext;

TEST(NumberText, LeadingNumber)
{
    struct Case {
        const char* text;
        double value;
        bool found;
    } cases[] = {
        {"12", 12, true},   {"  -1.5abc", -1.5, true}, {".75", 0.75, true}, {"1e3", 1000, true},
        {"2D2", 200, true}, {"1e", 1, true},           {"abc", 0, false},   {"", 0, false},
        {"-", 0, false},    {"+7", 7, true},           {"3.", 3, true},     {"1 2", 1, true},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_DOUBLE_EQ(leadingNumber(QString::fromLatin1(c.text), &found), c.value) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    // A value beyond double range reads as HUGE_VAL with its sign, and one too small to represent
    // reads as 0.
    EXPECT_EQ(leadingNumber(u"1e400"), HUGE_VAL);
    EXPECT_EQ(leadingNumber(u"-1e400"), -HUGE_VAL);
    EXPECT_EQ(leadingNumber(u"1e-400"), 0.0);
    EXPECT_TRUE(isNumber(u" 1.5 "));
    EXPECT_TRUE(isNumber(u"-1"));
    EXPECT_FALSE(isNumber(u"1.5x"));
    EXPECT_FALSE(isNumber(u""));
    EXPECT_FALSE(isNumber(u"1.2.3"));
}

TEST(NumberText, BasicFormHasLeadingBlankAndNoZeroBeforeThePoint)
{
    EXPECT_EQ(basicSingle(0.75f), " .75");
    EXPECT_EQ(basicSingle(7.5f), " 7.5");
    EXPECT_EQ(basicSingle(10.0f), " 10");
    EXPECT_EQ(basicSingle(-1.0f), "-1");
    EXPECT_EQ(basicSingle(0.0f), " 0");
    EXPECT_EQ(basicSingle(99.98f), " 99.98");
    EXPECT_EQ(basicSingle(-0.5f), "-.5");
    EXPECT_EQ(basicSingle(1234567.0f), " 1234567");
    EXPECT_EQ(basicSingle(0.1f), " .1");
    EXPECT_EQ(basicInt(5), " 5");
    EXPECT_EQ(basicInt(-3), "-3");
}

TEST(NumberText, RoundingRules)
{
    EXPECT_EQ(roundHalfEven(2.5), 2);
    EXPECT_EQ(roundHalfEven(3.5), 4);
    EXPECT_EQ(roundHalfEven(-2.5), -2);
    // The arguments are value, digits after the point and digits before it: 5.675f with 2 and 3
    // gives "005.68", zero-padded to three integer digits.
    EXPECT_EQ(fixedHalfAway(5.675f, 2, 3), "005.68");
    EXPECT_EQ(fixedHalfAway(10.125f, 2, 3), "010.13");
    EXPECT_EQ(fixedHalfAway(0.75f, 3, 3), "000.750");
    EXPECT_EQ(fixedHalfAway(12.3456f, 3, 3), "012.346");
    EXPECT_EQ(fixedHalfAway(5.996f, 2, 3), "006.00");
    // A carry that needs more integer digits widens the text: 999.999 rounds to 1000.00 and takes
    // four digits although three were asked for.
    EXPECT_EQ(fixedHalfAway(999.999f, 2, 3), "1000.00");
    EXPECT_EQ(fixedHalfAway(-1.0f, 2, 1), "-1.00");
    // A negative value that rounds to zero is written with no minus sign.
    EXPECT_EQ(fixedHalfAway(-0.001f, 2, 1), "0.00");
}
