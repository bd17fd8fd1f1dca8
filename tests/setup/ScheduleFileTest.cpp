#include "setup/ScheduleFile.h"

#include "records/DateText.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct RoundTrip {
    const char* line;
    const char* written;
    /** The written form read back and written again, when it differs. */
    const char* again = nullptr;
};

// Columns: days 1, time 16, report 22, work group 34, e-mail 43, last run 57. The e-mail field keeps the blank
// after it: the default "no " ends in two, and the "no" read back from that in one.
const RoundTrip kRoundTrips[] = {
    {"mo-fr 7:30 daily all a@b.example", "MoFr           07:30 DailyLog    all      a@b.example "},
    // "saturday" holds "tu" as well; 7:75 is 8:15.
    {"  saturday 7:75 ex grp1 x@y.example  ", "TuSa           08:15 Exception   grp1     x@y.example "},
    {"monday,wednesday 0:00 MONTHLY all a@b.example;c@d.example 12/31/2025 23:59:10",
     "MoWe           00:00 Monthly     all      a@b.example;c@d.example 12/31/2025 23:59"},
    {"fi,la 12:00 va", "FiLa           12:00 Vacation    ALL      no  ",
     "FiLa           12:00 Vacation    ALL      no "},
    // One word after the report is no work group: it needs an e-mail field after it.
    {"su 23:59 2exc grp", "Su             23:59 2Exception  ALL      no  ",
     "Su             23:59 2Exception  ALL      no "},
    {"mo 1:05 m5 A-Long-Work-Group-Name a@b.example 01/02/2026 7:08",
     "Mo             01:05 M5Task      A-Long-Work-Group-Name a@b.example 01/02/2026 07:08"},
    {"mowefr 7:30 exc ALL boss@example.com", "MoWeFr         07:30 Exception   ALL      boss@example.com "},
    {"; a comment  ", "; a comment"},
    {"", ";"},
    // Lines the scheduler cannot use are written back unchanged.
    {"junk", "junk"},
    {"mo 8:00", "mo 8:00"},
};

} // namespace

TEST(ScheduleFileTest, LinesReadBackToTheirWrittenFormAndThatFormReadsBackToItself)
{
    for (const RoundTrip& c : kRoundTrips) {
        const ScheduleRead first = parseSchedule({QString::fromLatin1(c.line)}, "GENREPORTS.TXT");
        ASSERT_TRUE(first.error.isEmpty()) << c.line << ": " << qPrintable(first.error);
        ASSERT_EQ(first.entries.size(), 1u) << c.line;
        const QString written = writtenScheduleLine(first.entries[0]);
        EXPECT_EQ(written.toStdString(), c.written) << c.line;
        const ScheduleRead again = parseSchedule({written}, "GENREPORTS.TXT");
        ASSERT_EQ(again.entries.size(), 1u);
        const std::string expected = c.again ? c.again : c.written;
        EXPECT_EQ(writtenScheduleLine(again.entries[0]).toStdString(), expected) << c.line;
    }
}

TEST(ScheduleFileTest, FieldsTakeTheirDefaultsAndTheLastRunReadsInBothDateForms)
{
    const QDate day(2026, 3, 9);
    const QString localeDate = FormatShortDate(day); // as the window shows dates
    const ScheduleRead read = parseSchedule({"mo 7:30 da", "mo 7:30 da all a@b.example 03/09/2026 07:31",
                                             "mo 7:30 da all a@b.example " + localeDate + " 07:31", "mo 8:00"},
                                            "GENREPORTS.TXT");
    ASSERT_TRUE(read.error.isEmpty()) << qPrintable(read.error);
    ASSERT_EQ(read.entries.size(), 4u);
    EXPECT_EQ(read.entries[0].WorkGroup, "ALL");
    EXPECT_EQ(read.entries[0].EmailAddress, "no ");
    EXPECT_EQ(read.entries[0].ReportCode, 3);
    EXPECT_EQ(read.entries[0].ScheduleTime, 730);
    EXPECT_FALSE(read.entries[0].LastRunDate.isValid());
    EXPECT_EQ(read.entries[1].LastRunDate, day);
    EXPECT_EQ(read.entries[2].LastRunDate, day) << qPrintable(localeDate);
    // Days and time alone keep only the days: the entry has no action.
    EXPECT_EQ(read.entries[3].DayMask, 1);
    EXPECT_EQ(read.entries[3].ReportCode, 0);
}

TEST(ScheduleFileTest, AWrongEntryLineStopsTheReadingWithItsNumberAndKeepsTheRestUnread)
{
    struct Case {
        const char* line;
        const char* message;
        bool stops;
    };
    const Case cases[] = {
        {"xx 7:30 da", "Did not find a legitimate day in line  2", true},
        {"mo 730 da", "Did not find a time in line  2", true},
        {"mo :30 da", "Did not find a time in line  2", true},
        {"mo 24:00 da", "Did not find a legitimate time in line  2", true},
        {"mo -1:00 da", "Did not find a legitimate time in line  2", true},
        {"mo 7:30 zz", "Did not find a report type in line  2", true},
        {"mo 7:30 da all a@b.example never 07:31", " Error opening to read the file GENREPORTS.TXT", false},
    };
    for (const Case& c : cases) {
        const QStringList lines = {"; head", QString::fromLatin1(c.line), "tu 9:00 ex all a@b.example", ""};
        const ScheduleRead read = parseSchedule(lines, "GENREPORTS.TXT");
        EXPECT_EQ(read.error, QString::fromLatin1(c.message)) << c.line;
        EXPECT_EQ(read.stopsScheduler, c.stops) << c.line;
        // The bad line and all after it are held unread and written back as they were (the empty one as ";").
        EXPECT_EQ(writtenSchedule(read.entries),
                  "; head\r\n" + QString::fromLatin1(c.line) + "\r\ntu 9:00 ex all a@b.example\r\n")
            << c.line;
        for (size_t i = 1; i < read.entries.size(); ++i)
            EXPECT_EQ(read.entries[i].ReportCode, 0) << c.line;
    }
}

TEST(ScheduleFileTest, TheLineLimitCountsLinesAfterTrailingEmptyOnesAreDropped)
{
    QStringList full;
    for (int i = 0; i < kScheduleCapacity; ++i)
        full << "mo 7:30 da";
    const ScheduleRead atLimit = parseSchedule(full + QStringList{"", "  ", ";"}, "G");
    EXPECT_TRUE(atLimit.error.isEmpty());
    EXPECT_EQ(atLimit.entries.size(), size_t(kScheduleCapacity));

    const ScheduleRead over = parseSchedule(full + QStringList{"tu 8:00 ex"}, "G");
    EXPECT_EQ(over.error, " Error opening to read the file G");
    EXPECT_FALSE(over.stopsScheduler);
    ASSERT_EQ(over.entries.size(), size_t(kScheduleCapacity) + 1);
    EXPECT_EQ(over.entries.back().ReportCode, 0); // the line past the limit is kept, never run
    EXPECT_EQ(writtenScheduleLine(over.entries.back()), "tu 8:00 ex");

    // Two lines stay even when they are empty.
    EXPECT_EQ(parseSchedule({"", ""}, "G").entries.size(), 2u);
}

TEST(ScheduleFileTest, AMissingOrEmptyFileIsAnErrorThatDoesNotStopTheScheduler)
{
    ScratchDir dir;
    const ScheduleRead missing = readScheduleFile(dir.file("GENREPORTS.TXT"));
    EXPECT_EQ(missing.error, " Error opening to read the file " + dir.file("GENREPORTS.TXT"));
    EXPECT_FALSE(missing.stopsScheduler);
    dir.write("GENREPORTS.TXT", "");
    EXPECT_EQ(readScheduleFile(dir.file("GENREPORTS.TXT")).error,
              " Error opening to read the file " + dir.file("GENREPORTS.TXT"));
    dir.write("genreports.txt", "mo 7:30 da\r\n");
    dir.write("GENREPORTS.TXT", "");
    QFile::remove(dir.file("GENREPORTS.TXT"));
    EXPECT_EQ(readScheduleFile(dir.file("GENREPORTS.TXT")).entries.size(), 1u); // the name is matched without case
}
