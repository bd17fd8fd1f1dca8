/*
 * Checks that beepTimes queues bells a fixed spacing apart without blocking, that the first bell
 * sounds at once, and that overlapping series add up. BellRecorder installs a sound hook that logs
 * elapsed milliseconds. When it goes, it waits out any series still sounding and then clears the
 * hook.
 */
#include "platform/ui/Beep.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <vector>

namespace {
/** Records when each bell sounded, for its lifetime. */
class BellRecorder {
public:
    BellRecorder()
    {
        m_clock.start();
        setBeepSound([this] { at.push_back(m_clock.elapsed()); });
    }
    ~BellRecorder()
    {
        // Let a series still sounding end here, not in the next test.
        QTest::qWait(3 * kBeepSpacingMs);
        setBeepSound({});
    }
    bool waitFor(size_t count) const
    {
        // The wait grows with the count, at twenty spacings for each bell plus one; nine bells get
        // two hundred spacings.
        return QTest::qWaitFor([&] { return at.size() >= count; }, 20 * kBeepSpacingMs * int(count + 1));
    }
    qint64 smallestGap() const
    {
        qint64 gap = std::numeric_limits<qint64>::max();
        for (size_t i = 1; i < at.size(); ++i)
            gap = std::min(gap, at[i] - at[i - 1]);
        return gap;
    }
    std::vector<qint64> at;

private:
    QElapsedTimer m_clock;
};
// A quarter spacing of timer jitter is tolerated when the smallest gap is compared with the
// spacing.
constexpr qint64 kSlack = kBeepSpacingMs / 4;
} // namespace

TEST(Beep, NineBellsSpreadInTimeWithoutBlocking)
{
    BellRecorder bells;
    QElapsedTimer call;
    call.start();
    beepTimes(9);
    EXPECT_LT(call.elapsed(), kBeepSpacingMs) << "returns at once";
    EXPECT_EQ(bells.at.size(), 1u) << "the first bell sounds at once";
    ASSERT_TRUE(bells.waitFor(9));
    // Two more spacings of waiting show that no tenth bell follows.
    QTest::qWait(2 * kBeepSpacingMs);
    EXPECT_EQ(bells.at.size(), 9u);
    EXPECT_GE(bells.smallestGap(), kBeepSpacingMs - kSlack);
}

TEST(Beep, SeriesThatOverlapAddUpAndStaySpread)
{
    BellRecorder bells;
    beepTimes(3);
    QTest::qWait(kBeepSpacingMs / 2);
    beepTimes(2);
    ASSERT_TRUE(bells.waitFor(5));
    // systemBeep adds one bell, and counts of zero or less add none, so 3 + 2 + 1 + 2 gives the
    // eight awaited.
    systemBeep();
    beepTimes(2);
    beepTimes(0);
    beepTimes(-4);
    ASSERT_TRUE(bells.waitFor(8));
    QTest::qWait(2 * kBeepSpacingMs);
    EXPECT_EQ(bells.at.size(), 8u);
    EXPECT_GE(bells.smallestGap(), kBeepSpacingMs - kSlack) << "a series right after a bell waits its turn";
}
