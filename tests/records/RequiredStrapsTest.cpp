/*
 * Checks requiredStraps, which turns the wrist and foot values into the straps a person must test.
 * Only -1 and 0 count: (-1, 0) gives WristOnly, (0, -1) HeelsOnly, (0, 0) Neither and (-1, -1)
 * Both. A pair holding any other number, such as 1, 2 or -32768, gives Both.
 */
#include "records/RequiredStraps.h"

#include <gtest/gtest.h>

TEST(RequiredStraps, OnlyMinusOneAndZeroLeaveAStrapOut)
{
    struct {
        qint16 wrist, foot;
        RequiredStraps straps;
    } const cases[] = {
        {-1, 0, RequiredStraps::WristOnly},
        {0, -1, RequiredStraps::HeelsOnly},
        {0, 0, RequiredStraps::Neither},
        {-1, -1, RequiredStraps::Both},
        // A records file may hold other numbers; a pair holding one leaves no strap out.
        {1, 0, RequiredStraps::Both},
        {0, 1, RequiredStraps::Both},
        {1, -1, RequiredStraps::Both},
        {-1, 1, RequiredStraps::Both},
        {1, 1, RequiredStraps::Both},
        {2, 0, RequiredStraps::Both},
        {-32768, 0, RequiredStraps::Both},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requiredStraps(c.wrist, c.foot), c.straps) << c.wrist << ' ' << c.foot;
}
