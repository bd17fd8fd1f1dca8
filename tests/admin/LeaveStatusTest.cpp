/*
 * Tests the leave-status code: marking a range of days in the yearly attendance letters, refusing
 * a box that holds no date, laying out the yearly summary, and storing the leave window's boxes
 * into a record. SetUp fixes the clock and TearDown restores it, so the date used for boxes with
 * no date and shown in messages is the same on every run.
 */
#include "admin/LeaveStatus.h"

#include "platform/Clock.h"
#include "records/NamesFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QDate kToday(2026, 6, 15);

class LeaveStatusTest : public ::testing::Test {
protected:
    void SetUp() override { Clock::setFixed(QDateTime(kToday, QTime(12, 0))); }
    void TearDown() override { Clock::reset(); }
};

// The letters that differ from all "A", as day number and letter.
QString marks(const QByteArray& attendance)
{
    // Lists each letter that is not A as its 1-based day number and the letter, separated by
    // blanks, so an untouched array gives an empty string.
    QString out;
    for (int i = 0; i < attendance.size(); ++i) {
        if (attendance[i] != 'A')
            out += QString::number(i + 1) + QChar::fromLatin1(attendance[i]) + u' ';
    }
    return out.trimmed();
}

TEST_F(LeaveStatusTest, UpdateMarksTheRangeOfTheYear)
{
    const struct {
        const char* status;
        const char* start;
        const char* stop;
        const char* marked;
    } cases[] = {
        {"V", "3/2/2026", "3/4/2026", "61V 62V 63V"},
        {"S", "1/30/2026", "2/2/2026", "30S 31S 32S 33S"}, // across a month
        {"P", "3/4/2026", "3/2/2026", "63P"},              // a stop before the start: the start alone
        {"T", "12/29/2026", "1/2/2027", "363T 364T 365T"}, // across the year's end: to December 31
        {"h", "12/30/2028", "1/1/2029", "365h 366h"},      // of a leap year
        {"4", "3/1/2026", "3/1/2027", "604"},              // the years are not used
        {"Dx", "6/15/2026", "6/15/2026", "166D"},          // the first letter only
        {" ", "6/15/2026", "6/20/2026", ""},               // no status, no change
        {"n", "3/2/95", "3/2/95", "61n"},                  // 2095, not 1995
    };
    // Positions come from the day of the year of the start and stop, so a range that runs past the
    // year's end stops at the year's last day. Each case starts from all A letters, and
    // UpdateAttendance returns true even when a blank status changes nothing.
    for (const auto& c : cases) {
        QByteArray letters(kAttendanceLength, 'A');
        EXPECT_TRUE(UpdateAttendance(letters, c.status, c.start, c.stop, kToday)) << c.start;
        const QString expected = QString::fromLatin1(c.marked);
        EXPECT_EQ(marks(letters), expected) << c.start << " " << c.stop;
    }
}

TEST_F(LeaveStatusTest, UpdateWithABoxThatHoldsNoDateChangesNothing)
{
    // Each box that holds no month/day/year date returns false with a message naming the box and
    // showing today's date as the format. The letters stay all A after both failures, so nothing
    // is marked before the dates are checked.
    QByteArray letters(kAttendanceLength, 'A');
    QString error;
    EXPECT_FALSE(UpdateAttendance(letters, "V", "14.3.26", "3/4/2026", kToday, &error));
    EXPECT_EQ(error, "The Start date is illegal.  Use 6/15/2026  format.");
    EXPECT_FALSE(UpdateAttendance(letters, "V", "3/4/2026", "", kToday, &error));
    EXPECT_EQ(error, "The Stop date is illegal.  Use 6/15/2026  format.");
    EXPECT_EQ(letters, QByteArray(kAttendanceLength, 'A'));
}

TEST_F(LeaveStatusTest, SummaryLinesStandUnderTheirDays)
{
    EmployeeRecord r;
    r.FirstName = "Arlo";
    r.LastName = "Pellwick";
    r.EmployeeID = "12-345";
    QByteArray letters(kAttendanceLength, 'A');
    letters[0] = 'h';  // January 1
    letters[58] = 'S'; // February 28
    letters[59] = 'V'; // March 1 in 2026, February 29 in 2028
    // The summary is a centred title, a blank line, a header, a row of day numbers, a line of
    // dashes, and then one row per month. Each row gives the month number and then each day's
    // letter followed by two blanks, so every letter stands under the last digit of its day. A row
    // holds as many letters as its month has days.
    const QStringList lines = YearlySummaryText(r, letters, 2026).split("\r\n");
    ASSERT_EQ(lines.size(), 18); // seventeen lines, each ended
    EXPECT_EQ(lines[0], QString(28, u' ') + "Leave Status in 2026 for Arlo Pellwick ID# 12-345");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], QString(42, u' ') + "Day of Month");
    EXPECT_EQ(lines[3],
              "Mo 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31");
    EXPECT_EQ(lines[4], QString(96, u'-'));
    EXPECT_EQ(lines[5], "01  h  " + QString("A  ").repeated(30));
    EXPECT_EQ(lines[6], "02  " + QString("A  ").repeated(27) + "S  ");
    EXPECT_EQ(lines[7].left(7), "03  V  ");
    EXPECT_EQ(lines[16], "12  " + QString("A  ").repeated(31));
    EXPECT_EQ(lines[17], "");
    // Each letter under the last digit of its day.
    EXPECT_EQ(lines[3].indexOf("28") + 1, lines[6].indexOf(u'S'));

    // Letters are placed by day of the year in the given year. So index 59 lands in February in a
    // leap year and in March otherwise, and the same letters read differently for the two years.
    const QStringList leap = YearlySummaryText(r, letters, 2028).split("\r\n");
    EXPECT_EQ(leap[6], "02  " + QString("A  ").repeated(27) + "S  V  ");
    EXPECT_EQ(leap[7].left(7), "03  A  ");
}

TEST_F(LeaveStatusTest, LeaveWindowStoresBoxesThatHoldNoDateAsToday)
{
    EmployeeRecord r;
    const QByteArray letters(kAttendanceLength, 'S');
    // A blank status is stored as "A", a start box with no date is stored as today, and a
    // two-digit stop year is read in this century. The letters are copied and the update flag is
    // set. A comma is refused in the status or in the letters, because the record line separates
    // its fields with commas.
    StoreLeaveStatus(r, "  ", "14.3.26", "3/14/26", letters, kToday);
    EXPECT_EQ(r.LeaveStatus, "A");
    EXPECT_EQ(r.StatusStartDate, kToday);
    EXPECT_EQ(r.StatusStopDate, QDate(2026, 3, 14));
    EXPECT_EQ(r.Attendance, letters);
    EXPECT_TRUE(r.UpdateFlag);

    EXPECT_TRUE(leaveStorable("VS", letters));
    QString refusal;
    EXPECT_FALSE(leaveStorable("V,S", letters, &refusal));
    EXPECT_TRUE(refusal.startsWith("The Status = box")) << refusal.toStdString();
    QByteArray comma = letters;
    comma[9] = ',';
    EXPECT_FALSE(leaveStorable("V", comma, &refusal));
    EXPECT_TRUE(refusal.startsWith("The yearly leave letters")) << refusal.toStdString();
}

} // namespace
