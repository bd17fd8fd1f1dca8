/*
 * Tests reading and writing month/day/year date texts. The clock is fixed at noon in mid-June of a
 * chosen year, because one- and two-digit years are placed relative to the clock's year.
 * `ParseLogDate` takes "/", "-", "." or "\" between parts and carries parts out of range into the
 * next month or year. It returns a null date for anything else, and `IsDateText` agrees with it
 * case by case. `FormatDateMDY` writes a fixed zero-padded form. `parseLocaleDate` reads that form
 * strictly, plus the system's short form.
 */
#include "records/DateText.h"

#include "platform/Clock.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class DateTextTest : public ::testing::Test {
protected:
    void setYear(int year) { Clock::setFixed(QDateTime(QDate(year, 6, 15), QTime(12, 0))); }
    void SetUp() override { setYear(2005); }
    // Unfixes the clock so later tests see the real time.
    void TearDown() override { Clock::reset(); }
};

struct DateCase {
    const char* text;
    QDate expected; // null: no date
};

TEST_F(DateTextTest, ParsesSeparatorsCarriesAndRefusesNonDates)
{
    // Worked carries: 2/30/2005 becomes March 2; month 13 of 2005 becomes January 2006; day 0 is
    // the month's last day before; month 0 is December of the year before. Years with five digits
    // or year 0000 are refused.
    const DateCase cases[] = {
        {"12/14/2005", QDate(2005, 12, 14)},
        {"12-14-2005", QDate(2005, 12, 14)},
        {"12.14.2005", QDate(2005, 12, 14)},
        {"12\\14\\2005", QDate(2005, 12, 14)},
        {"12/14-2005", QDate(2005, 12, 14)},
        {" 12 / 14 / 2005 ", QDate(2005, 12, 14)},
        {"12/14/2005 10:30:00", QDate(2005, 12, 14)},
        {"2/30/2005", QDate(2005, 3, 2)},
        {"13/1/2005", QDate(2006, 1, 1)},
        {"3/0/2005", QDate(2005, 2, 28)},
        {"0/1/2005", QDate(2004, 12, 1)},
        {"12.5/14/2005", QDate(2005, 12, 14)}, // halves round to even
        {"1/1/2005x", QDate(2005, 1, 1)},
        // "/" is looked for first; when that attempt fails, "-" alone gets a second chance.
        {"12-14-2005 /x", QDate(2005, 12, 14)},
        {"/14/2005", {}},
        {"12/", {}},
        {"12//2005", {}},
        {"12/14/", {}},
        {" /14/2005", {}},
        {"", {}},
        {"holiday", {}},
        {"12-14/2005", {}},
        {"1/1/10000", {}},
        {"99999999999/1/2005", {}},
        {"1/1e300/2005", {}},
        {"1/1/0000", {}},
    };
    for (const DateCase& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(ParseLogDate(text), c.expected) << c.text;
        // The date starts non-null, so the check shows `IsDateText` overwrites it, with a null
        // date when the text is refused.
        QDate date(1999, 1, 1);
        EXPECT_EQ(IsDateText(text, &date), c.expected.isValid()) << c.text;
        EXPECT_EQ(date, c.expected) << c.text;
        EXPECT_EQ(IsDateText(text), c.expected.isValid()) << c.text;
    }
}

TEST_F(DateTextTest, OnlyOneAndTwoDigitYearsMoveIntoTheCenturyWindow)
{
    // In these cases the window runs from 30 years before the clock's year to 69 after it. With
    // the clock at 2005, 75 gives 1975 and 74 gives 2074; at 2030, 97 gives 2097 and 00 gives
    // 2000. Three- and four-digit years stay as written.
    struct Case {
        int clockYear;
        const char* text;
        int year;
        bool shortYear;
    } cases[] = {
        {2005, "12/14/05", 2005, true},    {2005, "12/14/5", 2005, true},     {2005, "12/14/75", 1975, true},
        {2005, "12/14/74", 2074, true},    {2005, "1/1/0", 2000, true},       {2005, "10/14/1997", 1997, false},
        {2030, "10/14/1997", 1997, false}, {2090, "10/14/1997", 1997, false}, {2030, "10/14/97", 2097, true},
        {2030, "10/14/00", 2000, true},    {2005, "1/1/1950", 1950, false},   {2005, "1/1/150", 150, false},
    };
    for (const Case& c : cases) {
        setYear(c.clockYear);
        // Starts opposite to the expected value, to show the flag is written in both cases.
        bool shortYear = !c.shortYear;
        const QDate date = ParseLogDate(QString::fromLatin1(c.text), &shortYear);
        EXPECT_EQ(date.year(), c.year) << c.text << " in " << c.clockYear;
        EXPECT_EQ(shortYear, c.shortYear) << c.text;
    }
}

TEST_F(DateTextTest, DigitlessPartsReadAsZero)
{
    // Each part is its leading number, 0 without digits: year 0 is 2000, month 0 December 1999, day 0 the day
    // before the first.
    EXPECT_EQ(ParseLogDate(u"a/b/c"), QDate(1999, 11, 30));
}

TEST_F(DateTextTest, FixedFormIgnoresLocale)
{
    EXPECT_EQ(FormatDateMDY(QDate(1997, 10, 14)), "10/14/1997");
    EXPECT_EQ(FormatDateMDY(QDate(2005, 1, 2)), "01/02/2005");
    // A null date is written as 12/30/1899.
    EXPECT_EQ(FormatDateMDY(QDate()), "12/30/1899");
    EXPECT_EQ(ParseLogDate(FormatDateMDY(QDate(1997, 10, 14))), QDate(1997, 10, 14));
}

TEST_F(DateTextTest, LocaleDateTakesTheFixedFormAndTheShortForm)
{
    EXPECT_EQ(parseLocaleDate(u"10/14/1997"), QDate(1997, 10, 14));
    EXPECT_EQ(parseLocaleDate(u"1/4/1997"), QDate(1997, 1, 4));
    // Unlike `ParseLogDate`, this refuses "-" and impossible dates rather than carrying them.
    EXPECT_FALSE(parseLocaleDate(u"10-14-1997").isValid());
    EXPECT_FALSE(parseLocaleDate(u"2/30/2005").isValid());
    EXPECT_FALSE(parseLocaleDate(u"").isValid());
    // The two-digit checks hold only where the system short form is M/d/yy, so they run only
    // there.
    if (QLocale::system().dateFormat(QLocale::ShortFormat) == QLatin1String("M/d/yy")) {
        EXPECT_EQ(parseLocaleDate(u"12/31/05"), QDate(2005, 12, 31));
        EXPECT_EQ(parseLocaleDate(u"12/31/75"), QDate(1975, 12, 31));
    }
}

} // namespace
