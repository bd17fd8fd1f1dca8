#include "station/BadgeCut.h"

#include "station/TypedEntry.h"

#include <gtest/gtest.h>

TEST(BadgeCut, CutRulesOverTenCharacterScan)
{
    struct Case {
        int use;
        int skip;
        const char* text;
        const char* cut;
    } cases[] = {
        {4, 0, "ABCDEFGHIJ", "GHIJ"},        // the last n
        {4, 2, "ABCDEFGHIJ", "CDEF"},        // the middle n after the first k
        {4, -2, "ABCDEFGHIJ", "EFGH"},       // the middle n before the last k
        {-3, 0, "ABCDEFGHIJ", "ABC"},        // the first n
        {12, 0, "ABCDEFGHIJ", "ABCDEFGHIJ"}, // too short for the count: whole
        {4, -9, "ABCDEFGHIJ", "ABCD"},       // too short for the skip from the end: the first n
        {0, 0, "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {0, 5, "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {4, 3, "ABCDEF", "CDEF"}, // a skip that does not fit falls back to the last n
        {4, 2, "ABCDEF", "CDEF"}, // exactly fits
        {-3, 0, "AB", "AB"},
        {-10, 0, "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {10, -1, "ABCDEFGHIJ", "ABCDEFGHIJ"},
        {1, 0, "", ""},
        {-1, 0, "", ""},
        {-32768, 0, "ABC", "ABC"},
        {32767, 32767, "ABC", "ABC"},
        {1, -32768, "ABC", "A"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(CutBadgePart(text, text.size(), c.use, c.skip), QString::fromLatin1(c.cut))
            << c.text << " use " << c.use << " skip " << c.skip;
    }
}

TEST(BadgeCut, LengthLimitsTheCutAndTheStationsCountsReachIt)
{
    EXPECT_EQ(CutBadgePart(u"ABCDEFGHIJ", 6, 4, 0), "CDEF");
    EXPECT_EQ(CutBadgePart(u"ABC", 99, 2, 0), "BC");

    // A wedge station cuts what is typed or scanned by its own use and skip counts.
    Settings s;
    s.BarCodeFlag = 0;
    s.BarcodeUseCount = 4;
    s.BarcodeSkipCount = -1;
    EXPECT_EQ(typedEntryCut("ABCDEFGHIJ", s), "FGHI");
}
