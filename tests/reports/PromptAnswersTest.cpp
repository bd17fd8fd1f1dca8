/*
 * Checks how typed answers to the report prompts become dates and month numbers. promptDateAnswer
 * reads an answer in a locale's short or long date form, and readPromptDate also reports whether
 * the year had two digits. readMonthAnswer turns a month answer into a number, and isReportMonth
 * judges its range. The fixture fixes the clock so Clock::today() is known, then resets it after
 * each test.
 */
#include "reports/PromptAnswers.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

namespace {

class PromptAnswersTest : public ::testing::Test {
protected:
    // The fixed day, 2026-03-14, is the one the round-trip test formats and expects back.
    void SetUp() override { Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(14, 5, 9))); }
    void TearDown() override { Clock::reset(); }
};

struct DateCase {
    const char* locale;
    const char* answer;
    QDate expected; // null: no date
};

TEST_F(PromptAnswersTest, DatesInTheLocalesShortAndLongForms)
{
    // Each case pairs a locale name with raw text, and a null QDate means no date may come back.
    // The cases cover outer spaces, several separators, trailing times, month and weekday names,
    // wrong field counts and stray characters; with the fixed clock, "96" reads as 1996 and "90"
    // as 2090.
    const DateCase cases[] = {
        {"en_US", "3/14/2026", QDate(2026, 3, 14)},
        {"en_US", " 10-14-1997 ", QDate(1997, 10, 14)},
        {"en_US", "10.14.1997", QDate(1997, 10, 14)},
        {"en_US", "10 14 1997", QDate(1997, 10, 14)},
        {"en_US", "10/14/1997 14:05:09", QDate(1997, 10, 14)},
        {"en_US", "10/14/1997 2:05 PM", QDate(1997, 10, 14)},
        {"en_US", "October 12, 1999", QDate(1999, 10, 12)},
        {"en_US", "Tuesday, October 12, 1999", QDate(1999, 10, 12)},
        {"en_US", "oct 12 1999", QDate(1999, 10, 12)},
        // Two-digit years take the records' century window; four digits are kept as typed.
        {"en_US", "12/10/96", QDate(1996, 12, 10)},
        {"en_US", "12/10/90", QDate(2090, 12, 10)},
        {"en_US", "12/10/1990", QDate(1990, 12, 10)},
        {"en_US", "1/2/5", QDate(2005, 1, 2)},
        // A day-first locale reads its own order directly.
        {"en_GB", "05/03/2006", QDate(2006, 3, 5)},
        {"en_GB", "25/03/2006", QDate(2006, 3, 25)},
        {"de_DE", "12.10.1999", QDate(1999, 10, 12)},
        {"de_DE", "12. Oktober 1999", QDate(1999, 10, 12)},
        // No date.
        {"en_US", "", QDate()},
        {"en_US", "   ", QDate()},
        {"en_US", "today", QDate()},
        {"en_US", "13/13/2006", QDate()},
        {"en_US", "2/30/2006", QDate()},
        {"en_US", "12/10/199", QDate()},
        {"en_US", "12/10", QDate()},
        {"en_US", "12/10/1999/4", QDate()},
        {"en_US", "/12/10/1999", QDate()},
        {"en_US", "12/10/1999x", QDate()},
        {"en_US", "Octember 12, 1999", QDate()},
        {"en_GB", "25/13/2006", QDate()},
    };
    // The failure message names the locale and the answer, so the failing row can be found.
    for (const DateCase& c : cases) {
        EXPECT_EQ(promptDateAnswer(QString::fromUtf8(c.answer), QLocale(QString::fromLatin1(c.locale))), c.expected)
            << c.locale << " \"" << c.answer << '"';
    }
}

TEST_F(PromptAnswersTest, TheTodayTextOfThePromptReadsBackAsToday)
{
    // For each locale, the prompt's default is the fixed day formatted by QLocale itself, so
    // whatever text the locale produces must read back as that same day.
    for (const char* name : {"en_US", "en_GB", "de_DE", "fr_FR", "es_MX"}) {
        const QLocale locale{QString::fromLatin1(name)};
        const QDate today = Clock::today();
        QString shortText = locale.toString(today, QLocale::ShortFormat);
        EXPECT_EQ(promptDateAnswer(shortText, locale), today) << name << ' ' << qPrintable(shortText);
        const QString longText = locale.toString(today, QLocale::LongFormat);
        EXPECT_EQ(promptDateAnswer(longText, locale), today) << name << ' ' << qPrintable(longText);
    }
}

TEST_F(PromptAnswersTest, TheYearsDigitsAreReported)
{
    const QLocale us{QStringLiteral("en_US")};
    // shortYear is set only for the two-digit form, and the four-digit form still gives
    // 1990-12-10.
    EXPECT_TRUE(readPromptDate(u"12/10/90", us).shortYear);
    EXPECT_FALSE(readPromptDate(u"12/10/1990", us).shortYear);
    EXPECT_EQ(readPromptDate(u"12/10/1990", us).date, QDate(1990, 12, 10));
}

TEST(PromptMonthTest, MonthAnswersRoundHalvesToEven)
{
    const struct {
        const char* answer;
        qint64 month;
    } cases[] = {
        {" 7", 7},   {"12", 12},
        {"6.5", 6},  {"7.5", 8},
        {"0.5", 0},  {"12.4", 12},
        {"3abc", 3}, {"", 0},
        {"June", 0}, {" - 1", 0},
        {"-1", -1},  {"99999", 99999},
        {"1e1", 10}, {"1e300", std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readMonthAnswer(QString::fromLatin1(c.answer)), c.month) << '"' << c.answer << '"';

    // Only 1 to 12 pass, and 65543 must fail on its full value.
    EXPECT_FALSE(isReportMonth(0));
    EXPECT_TRUE(isReportMonth(1));
    EXPECT_TRUE(isReportMonth(12));
    EXPECT_FALSE(isReportMonth(13));
    EXPECT_FALSE(isReportMonth(65543)); // would wrap to 7 in a 16-bit month
}

} // namespace
