#include "setup/Scheduler.h"

#include "platform/Clock.h"
#include "records/ReportParameters.h"

#include <gtest/gtest.h>

namespace {

ScheduleEntry entry(const char* line)
{
    const ScheduleRead read = parseSchedule({QString::fromLatin1(line)}, "G");
    EXPECT_TRUE(read.error.isEmpty()) << line;
    return read.entries.at(0);
}

struct ClockPin {
    explicit ClockPin(const QDateTime& at) { Clock::setFixed(at); }
    ~ClockPin() { Clock::reset(); }
};

} // namespace

TEST(SchedulerTest, AnEntryIsDueStrictlyAfterItsMinuteOnItsDaysAndOncePerDay)
{
    struct Case {
        const char* line;
        QDateTime now;
        QDate lastRun;
        bool due;
    };
    const QDate monday(2026, 3, 9);
    const Case cases[] = {
        {"mo 7:30 da", QDateTime(monday, QTime(7, 30, 0)), {}, false},
        // The clock is read in whole seconds: all of 7:30:00 is not yet later than 7:30.
        {"mo 7:30 da", QDateTime(monday, QTime(7, 30, 0, 1)), {}, false},
        {"mo 7:30 da", QDateTime(monday, QTime(7, 30, 0, 999)), {}, false},
        {"mo 0:00 da", QDateTime(monday, QTime(0, 0, 0, 500)), {}, false},
        {"mo 0:00 da", QDateTime(monday, QTime(0, 0, 1)), {}, true},
        {"mo 7:30 da", QDateTime(monday, QTime(7, 30, 1)), {}, true},
        {"mo 07:30 da", QDateTime(monday, QTime(7, 30, 1)), {}, true},
        {"mo 7:75 da", QDateTime(monday, QTime(8, 15, 0)), {}, false},
        {"mo 7:75 da", QDateTime(monday, QTime(8, 15, 1)), {}, true},
        {"tu 7:30 da", QDateTime(monday, QTime(12, 0)), {}, false},
        // Started later that day, the entry still runs at the first tick; once run, not again that day.
        {"mo 7:30 da", QDateTime(monday, QTime(23, 59, 59)), monday.addDays(-7), true},
        {"mo 7:30 da", QDateTime(monday, QTime(23, 59, 59)), monday, false},
        // A stamp later than today (the clock was set back) is no run today.
        {"mo 7:30 da", QDateTime(monday, QTime(8, 0)), monday.addDays(3), true},
        // First and last day of the month, whatever the weekday.
        {"fi 0:00 mo", QDateTime(QDate(2026, 3, 1), QTime(0, 0, 1)), {}, true},
        {"fi 0:00 mo", QDateTime(QDate(2026, 3, 2), QTime(0, 0, 1)), {}, false},
        {"la 1:00 da", QDateTime(QDate(2026, 2, 28), QTime(2, 0)), {}, true},
        {"la 1:00 da", QDateTime(QDate(2024, 2, 28), QTime(2, 0)), {}, false},
        {"la 1:00 da", QDateTime(QDate(2024, 2, 29), QTime(2, 0)), {}, true},
        {"la 1:00 da", QDateTime(QDate(2026, 4, 30), QTime(2, 0)), {}, true},
        {"la 1:00 da", QDateTime(QDate(2026, 12, 31), QTime(2, 0)), {}, true},
        {"la 1:00 da", QDateTime(QDate(2026, 12, 30), QTime(2, 0)), {}, false},
        // Days and time alone still come due (and then have no action).
        {"mo 8:00", QDateTime(monday, QTime(0, 0, 1)), {}, true},
        {"; mo 7:30 da", QDateTime(monday, QTime(8, 0)), {}, false},
        {"junk", QDateTime(monday, QTime(8, 0)), {}, false},
    };
    for (const Case& c : cases) {
        ClockPin pin(c.now);
        ScheduleEntry e = entry(c.line);
        e.LastRunDate = c.lastRun;
        EXPECT_EQ(isEntryDue(e, Clock::now()), c.due) << c.line << " at " << qPrintable(c.now.toString(Qt::ISODate));
    }
}

TEST(SchedulerTest, AnEntryAtMidnightReportsTheDayThatHasJustEnded)
{
    struct Case {
        const char* line;
        QDate today;
        QDate reportDate;
        QString filter;
    };
    const Case cases[] = {
        {"fi 0:00 mo ALL a@b.example", QDate(2026, 3, 1), QDate(2026, 2, 28), ""},
        {"mo 0:01 da Grp7 a@b.example", QDate(2026, 3, 9), QDate(2026, 3, 9), "Grp7"},
        {"mo 0:00 da all a@b.example", QDate(2026, 1, 1), QDate(2025, 12, 31), ""},
    };
    for (const Case& c : cases) {
        ReportParameters report;
        report.SelectedEmployeeName = "Someone, Else";
        report.SelectedEmployeeIndex = 4;
        setScheduledReportParameters(report, entry(c.line), c.today);
        EXPECT_EQ(report.ReportDate, c.reportDate) << c.line;
        EXPECT_EQ(report.ReportMonth, c.reportDate.month()) << c.line;
        EXPECT_EQ(report.WorkGroupFilter, c.filter) << c.line;
        EXPECT_TRUE(report.SelectedEmployeeName.isEmpty());
        EXPECT_EQ(report.SelectedEmployeeIndex, -1);
    }
}

TEST(SchedulerTest, UndoGoesBackAtMost62TextsAfterManyMoreChanges)
{
    UndoRing ring;
    const int changes = 70000; // past the ring and past a 16-bit count
    for (int i = 1; i <= changes; ++i)
        ring.store(QString::number(i));
    QStringList undone;
    while (ring.canUndo()) {
        const std::optional<QString> text = ring.beginUndo();
        if (!text)
            break;
        ring.store(*text); // putting it into the edit box is a change
        ring.finishUndo();
        undone << *text;
        ASSERT_LE(undone.size(), 62);
    }
    ASSERT_EQ(undone.size(), 62);
    EXPECT_EQ(undone.first(), QString::number(changes - 1));
    EXPECT_EQ(undone.last(), QString::number(changes - 62));
    // Each undo steps back two and stores one; the last click, which finds the emptied slot, steps back two more.
    EXPECT_EQ(ring.changeCount(), changes - 62 - 2);
}

TEST(SchedulerTest, UndoWithFewChangesStepsBackToTheFirstText)
{
    UndoRing ring;
    EXPECT_FALSE(ring.canUndo());
    ring.store("a");
    EXPECT_FALSE(ring.canUndo());
    ring.store("ab");
    ring.store("abc");
    std::optional<QString> text = ring.beginUndo();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "ab");
    ring.store(*text);
    ring.finishUndo();
    text = ring.beginUndo();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "a");
    ring.store(*text);
    ring.finishUndo();
    EXPECT_FALSE(ring.canUndo());
}
