/*
 * Tests the log-based daily and individual reports. LogReportSelector::daily and ::individual are
 * given one log line at a time through take(), which returns List, Skip or Stop and fills a text
 * line and a CSV line; listedLines plays the writer's part by ending at Stop and keeping only
 * listed lines. Golden lines pin the exact columns of both files. Further tests pin that a line's
 * decision does not depend on earlier lines, the column layout of alignLogTail, and
 * MakeDailyLogReport and MakeIndividualLogReport writing files into a ScratchDir and showing
 * messages through FakeMessages. The LogScan tests check line ends in readLog and how
 * splitLogFieldHead and splitLogFieldTail split a line's fields.
 */
#include "reports/LogReports.h"

#include "platform/Cp1252.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/LogScan.h"
#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// Every fixture line falls on a day of December 2005 at hour:05:09. Hour 13 gives the "13:05:09"
// seen in the goldens.
QString logLine(const QString& name, const QString& id, int day, const TestReading& r, int hour = 13)
{
    return formatLogRecord(name, id, QDateTime(QDate(2005, 12, day), QTime(hour, 5, 9)), r);
}

// Both are longer than the text report's cell. The text file shows them cut to "Wintersg,
// Maximilia" and "ASSEMBLY7-1234567", while the CSV keeps them whole.
const QString kLongName = "Wintersgarden-Holloway, Maximiliana";
const QString kLongId = "ASSEMBLY7-123456789012";

// The program's own lines, with a torn line and one whose date field is no date among them.
QStringList fixtureLog()
{
    const TestReading pass = testReading("Wok", "Lok", "Rok", 5.67f, 30.12f, 50.45f);
    // For the daily report of the 14th, the line of the 13th is skipped, and so are the torn line,
    // the "someday" line and the empty line. Pellwick's line of the 15th stops the reading, so
    // Orban's pass at 23:05 on the 14th is never listed.
    return {
        logLine("Orban, Tessa", "M2-7", 13, pass),
        logLine("Pellwick, Arlo", "12-345", 14, pass),
        "Orban, Tessa        , M2-7 , 1",
        "Orban, Tessa        , M2-7               , someday, 13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45",
        logLine("Orban, Tessa", "M2-7", 14, comFailReading()),
        "",
        logLine("Kessel, Ida", "4711", 14, testReading("Wok", "L- ", "R- ", 5.67f, 100.0f, 100.0f)),
        logLine(kLongName, kLongId, 14, testReading("Whi", "Llo", "Rok", 12.5f, 0.3f, 1000.0f)),
        logLine("Pellwick, Arlo", "12-345", 15, pass, 8),
        logLine("Orban, Tessa", "M2-7", 14, pass, 23),
    };
}

// The first comma field of a CSV line is the last name, because the name cell holds "Last, First".
QStringList lastNames(const QStringList& csv)
{
    QStringList out;
    for (const QString& l : csv)
        out << l.section(',', 0, 0);
    return out;
}

/** The two files' lines that a selector makes of a log held in memory, a line at a time as the writer takes them. */
struct LogReportText {
    QStringList text;
    QStringList csv;
};

// Lines go to take() as Windows-1252 bytes and come back decoded. After a Stop no further line is
// offered, and a skipped line adds nothing.
LogReportText listedLines(const QStringList& logLines, LogReportSelector selector)
{
    LogReportText out;
    for (const QString& line : logLines) {
        // The buffers are declared per line, so each listed line starts from empty buffers.
        QByteArray textLine, csvLine;
        const LogLineAction action = selector.take(cp1252::encode(line), textLine, csvLine);
        if (action == LogLineAction::Stop)
            break;
        if (action == LogLineAction::List) {
            out.text.append(cp1252::decode(textLine));
            out.csv.append(cp1252::decode(csvLine));
        }
    }
    return out;
}

// The daily report of 12/14/2005 from the fixture's log.
const QStringList kDailyText = {
    " Pellwick, Arlo                 12-345 , 12/14/2005,  13:05:09, Wok, Lok, Rok,  05.67,  30.12, 50.45",
    " Orban, Tessa                     M2-7 , 12/14/2005,  13:05:09, Com,  * ,  * ,      *,      *,  *,  *",
    " Kessel, Ida                      4711 , 12/14/2005,  13:05:09, Wok, L- , R- ,  05.67,      -, - ",
    " Wintersg, Maximilia ASSEMBLY7-1234567 , 12/14/2005,  13:05:09, Whi, Llo, Rok,  12.50,  00.30, 1000.00",
};
// A communication failure is written as "ComFail" followed by six "*" cells, where the text file
// shows "Com" and stars. An untested foot shows as "-".
const QStringList kDailyCsv = {
    "Pellwick, Arlo      , 12-345             , 12/14/2005,  13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45",
    "Orban, Tessa        , M2-7               , 12/14/2005,  13:05:09, ComFail,  *,  *,  *,  *,  *,  *",
    "Kessel, Ida         , 4711               , 12/14/2005,  13:05:09, Wok, L- , R- , 05.67, -, - ",
    kLongName + ", " + kLongId + ", 12/14/2005,  13:05:09, Whi, Llo, Rok, 12.50, 00.30, 1000.00",
};

TEST(LogReportText, DailyGoldens)
{
    const LogReportText r = listedLines(fixtureLog(), LogReportSelector::daily(QDate(2005, 12, 14), ""));
    EXPECT_EQ(r.text, kDailyText);
    EXPECT_EQ(r.csv, kDailyCsv);
}

// Bytes beyond ASCII are copied as they stand: the name cell counts each as one character.
TEST(LogReportText, BytesBeyondAsciiStayAsLogged)
{
    // The log's "12-14-2005" comes out as "12/14/2005". In the text line, name and ID fill 37
    // characters after the leading blank, with the ID set to the right: here 27 name bytes, 7
    // blanks and 3 ID bytes. The Pellwick golden fits the same cell with 14, 17 and 6.
    const QByteArray line = "M\xfcller-Wintersgarden, Ren\xe9"
                            "e, \x80-7, 12-14-2005, 13:05:09, Wok, Lok, Rok, "
                            "05.67, 30.12, 50.45";
    LogReportSelector selector = LogReportSelector::individual(
        QDate(2005, 12, 1), QDate(2005, 12, 31), QString::fromUtf16(u"M\u00fcller-Wintersgarden, Ren\u00e9e"));
    QByteArray textLine, csvLine;
    ASSERT_EQ(int(selector.take(line, textLine, csvLine)), int(LogLineAction::List));
    EXPECT_EQ(textLine, " M\xfcller-Wintersgarden, Ren\xe9"
                        "e" +
                            QByteArray(7, ' ') +
                            "\x80-7 , 12/14/2005,  13:05:09, Wok, Lok, Rok,  05.67,  30.12, 50.45");
    EXPECT_EQ(csvLine, "M\xfcller-Wintersgarden, Ren\xe9"
                       "e, \x80-7, 12/14/2005,  13:05:09, Wok, Lok, Rok, 05.67, "
                       "30.12, 50.45");
    // A name with a letter that no Windows-1252 byte holds is no logged name, not even one logged as "?".
    LogReportSelector omega = LogReportSelector::individual(QDate(2005, 12, 1), QDate(2005, 12, 31),
                                                            QString::fromUtf16(u"\u03a9rban, Tessa"));
    EXPECT_EQ(int(omega.take("?rban, Tessa, M2-7, 12-14-2005, 13:05:09, Wok, Lok, Rok, 1, 2, 3", textLine, csvLine)),
              int(LogLineAction::Skip));
}

// Semicolons separate work groups in the daily filter. "span of one" lists Orban's lines of the
// 13th and the 14th; the pass at 23:05 comes after Pellwick's line of the 15th, which is past the
// stop date and ends the reading. The name match is case-sensitive, and an empty name takes
// everyone.
TEST(LogReportText, Selections)
{
    const QStringList log = fixtureLog();
    struct {
        const char* what;
        LogReportSelector selector;
        QStringList listed;
    } const cases[] = {
        {"two groups", LogReportSelector::daily(QDate(2005, 12, 14), "12; M2"), {"Pellwick", "Orban"}},
        {"one group", LogReportSelector::daily(QDate(2005, 12, 14), "ASSEMBLY7"), {kLongName.section(',', 0, 0)}},
        {"no such day", LogReportSelector::daily(QDate(2005, 12, 12), ""), {}},
        {"cancelled day", LogReportSelector::daily(QDate(), ""), {}},
        {"span of one",
         LogReportSelector::individual(QDate(2005, 12, 13), QDate(2005, 12, 14), "Orban, Tessa"),
         {"Orban", "Orban"}},
        {"case differs", LogReportSelector::individual(QDate(2005, 12, 13), QDate(2005, 12, 14), "orban, tessa"), {}},
        {"everyone to the end",
         LogReportSelector::individual(QDate(2005, 12, 14), QDate(2005, 12, 31), ""),
         {"Pellwick", "Orban", "Kessel", kLongName.section(',', 0, 0), "Pellwick", "Orban"}},
    };
    for (const auto& c : cases) {
        const LogReportText r = listedLines(log, c.selector);
        EXPECT_EQ(lastNames(r.csv), c.listed) << c.what;
        // Every listed line gives one line to each file, so the two lists must stay the same
        // length.
        EXPECT_EQ(r.text.size(), r.csv.size()) << c.what;
    }
}

// Each line is decided by itself: a selector that has taken other lines first (and remembered their dates)
// answers as a fresh one does.
TEST(LogReportText, EachLineIsDecidedAsByAFreshSelector)
{
    const QString tail = ", 13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45";
    // Variants of a date field (blanks, a tab, a two-digit year, slashes, a trailing non-ASCII
    // byte, the 30th of February), a "*" last name, an empty first name and lines cut short.
    const QStringList lines = {
        "Orban, Tessa, M2-7, 12-13-2005" + tail,
        "Orban, Tessa, M2-7, 12-14-2005" + tail,
        "Orban, Tessa, M2-7, 12-15-2005" + tail,
        "Orban, Tessa, M2-7,   12-15-2005  " + tail,
        "Orban, Tessa, M2-7,\t12-15-2005" + tail,
        "Orban, Tessa, M2-7, 12-15-05" + tail,
        "Orban, Tessa, M2-7, 12/13/2005" + tail,
        "Orban, Tessa, M2-7, 12-15-2005\u00e9" + tail,
        "Orban, Tessa, M2-7, 02-30-2005" + tail,
        " * , Tessa, M2-7, 12-15-2005" + tail,
        "Orban, , M2-7, 12-15-2005" + tail,
        "Orban, Tessa, M2-7, 12-15-2005",
        "Orban, Tessa, M2-7",
        ",,,,",
        "",
    };
    const LogReportSelector selectors[] = {
        LogReportSelector::daily(QDate(2005, 12, 14), ""),
        LogReportSelector::daily(QDate(), ""),
        LogReportSelector::individual(QDate(2005, 12, 14), QDate(2005, 12, 14), "Orban, Tessa"),
        LogReportSelector::individual(QDate(2005, 12, 13), QDate(2005, 12, 31), ""),
    };
    int listed = 0, stopped = 0;
    for (const LogReportSelector& selector : selectors) {
        // This copy keeps any state it builds across all the lines; the fresh copy made for each
        // line is the reference it must match.
        LogReportSelector seasoned = selector;
        for (const QString& line : lines) {
            LogReportSelector fresh = selector;
            QByteArray freshText, freshCsv, text, csv;
            const LogLineAction expected = fresh.take(cp1252::encode(line), freshText, freshCsv);
            EXPECT_EQ(int(seasoned.take(cp1252::encode(line), text, csv)), int(expected)) << line.toStdString();
            EXPECT_EQ(text, freshText) << line.toStdString();
            EXPECT_EQ(csv, freshCsv) << line.toStdString();
            listed += expected == LogLineAction::List;
            stopped += expected == LogLineAction::Stop;
        }
    }
    // These floors make sure the lines really reach List and Stop, so the comparison is not
    // between skips alone.
    EXPECT_GT(listed, 2);
    EXPECT_GT(stopped, 5);
}

// A line passed over by its date lets the next line of its layout and date be passed over at a glance; any other
// line is decided in full, as a selector that never saw the first would.
TEST(LogReportText, ALinePassedOverDecidesOnlyLinesOfItsLayoutAndDate)
{
    const QString tail = ", 13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45";
    // Padded columns as formatLogRecord writes them, with the date of the 13th, so the daily
    // selector of the 14th skips it.
    const QString passed = "Orban, Tessa        , M2-7               , 12-13-2005" + tail;
    const QString commaFirst = "Orban, Tessa, M2-7, 12-13-2005, 12-14-2005" + tail;
    const struct {
        QString first;
        QString next;
        LogLineAction expected;
    } cases[] = {
        {passed, "Pellwick, Arlo      , 12-345             , 12-13-2005" + tail, LogLineAction::Skip},
        {passed, "Pellwick, Arlo      , 12-345             , 12-14-2005" + tail, LogLineAction::List},
        {passed, "Pellwick, Arlo      , 12-345             , 12-15-2005" + tail, LogLineAction::Stop},
        {passed, "Pellwick; Arlo      , 12-345, 12-13-2005 , 12-14-2005" + tail, LogLineAction::List},
        {passed, "Pellwick, Arlo      , 12-345             , 12-13-2005, x", LogLineAction::Skip},
        {passed, "*                   , 12-345             , 12-14-2005" + tail, LogLineAction::Skip},
        // A line of the last name "*" is passed over before its date can end the reading.
        {passed, " *                  , Arlo, 12-345             , 12-15-2005" + tail, LogLineAction::Skip},
        {passed, " Pellwick, Arlo     , 12-345             , 12-14-2005" + tail, LogLineAction::List},
        {commaFirst, "Orban; Tessa, M2-7, 12-13-2005, 12-14-2005" + tail, LogLineAction::List},
    };
    for (const auto& c : cases) {
        LogReportSelector selector = LogReportSelector::daily(QDate(2005, 12, 14), "");
        QByteArray textLine, csvLine;
        // The first line must be skipped on its date to set up the case the second line is checked
        // against.
        ASSERT_EQ(int(selector.take(c.first.toLatin1(), textLine, csvLine)), int(LogLineAction::Skip))
            << c.first.toStdString();
        EXPECT_EQ(int(selector.take(c.next.toLatin1(), textLine, csvLine)), int(c.expected)) << c.next.toStdString();
    }
}

TEST(LogTail, ColumnsOfOddTails)
{
    // The short-field goldens show the first field padded to five characters, the next three to
    // four, and the two after right-aligned in seven. The next golden shows fields already wider
    // left as logged.
    EXPECT_EQ(alignLogTail(""), "");
    EXPECT_EQ(alignLogTail(" 1,a,b"), " 1   ,a   ,b");
    EXPECT_EQ(alignLogTail(" t, A, B, C, 1, 2, 3, 4"), " t   , A  , B  , C  ,      1,      2, 3, 4");
    EXPECT_EQ(alignLogTail(" 13:05:09, Wok, Lok, Rok, 123456789, 05.67"), " 13:05:09, Wok, Lok, Rok, 123456789, 05.67");
    EXPECT_EQ(alignLogTail(" Failed, Fail"), " ed  , Fail");
    // Near misses of "Fail" before it, and an "F" too close to the end to begin one.
    EXPECT_EQ(alignLogTail(" x, aFFail"), " x   , aF");
    EXPECT_EQ(alignLogTail(" Fai, Fail"), " Fai , ");
    EXPECT_EQ(alignLogTail(",Fail,F"), ",    ,F");
    EXPECT_EQ(alignLogTail(" 1, Fa"), " 1   , Fa");
}

// Both daily files start with older contents, so a test can see them replaced or emptied.
class LogReportRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto& s = program().settings;
        s.LogPath = dir.file("LOG.TXT");
        s.DailyTxtPath = dir.file("DAILY.TXT");
        s.DailyCsvPath = dir.file("DAILY.CSV");
        s.IndivTxtPath = dir.file("INDIV.TXT");
        s.IndivCsvPath = dir.file("INDIV.CSV");
        program().report.ReportDate = QDate(2005, 12, 14);
        program().report.ReportStartDate = QDate(2005, 12, 1);
        program().report.ReportStopDate = QDate(2005, 12, 31);
        dir.write("DAILY.TXT", "an older report\r\n");
        dir.write("DAILY.CSV", "an older report\r\n");
    }
    QStringList boxes() const
    {
        QStringList out;
        for (const auto& m : shown.shown)
            out << (m.box ? m.text : "timed: " + m.text);
        return out;
    }
    ScratchDir dir;
    FakeMessages shown;
};

TEST_F(LogReportRun, WritesBothFilesAndReplacesThemEachRun)
{
    dir.write("LOG.TXT", crlf(fixtureLog()));
    // The dates come from SetUp: the 14th for the daily report and the 1st to the 31st for the
    // individual one.
    ASSERT_TRUE(MakeDailyLogReport().written());
    EXPECT_EQ(dir.read("DAILY.TXT"), crlf(kDailyText));
    EXPECT_EQ(dir.read("DAILY.CSV"), crlf(kDailyCsv));

    program().report.SelectedEmployeeName = "Kessel, Ida";
    ASSERT_TRUE(MakeIndividualLogReport().written());
    // Kessel has only the one line in the fixture.
    EXPECT_EQ(splitTextLines(dir.read("INDIV.CSV")).size(), 1);

    program().report.WorkGroupFilter = "M2";
    ASSERT_TRUE(MakeDailyLogReport().written());
    // With the filter "M2" only Orban's communication failure is left before the line of the 15th
    // stops the reading.
    EXPECT_EQ(splitTextLines(dir.read("DAILY.TXT")).size(), 1);
    EXPECT_EQ(splitTextLines(dir.read("DAILY.CSV")).size(), 1);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(LogReportRun, NamesakesGetTheirOwnLines)
{
    const TestReading pass = testReading("Wok", "Lok", "Rok", 5.67f, 30.12f, 50.45f);
    dir.write("LOG.TXT", crlf({logLine("Moss, Eli", "A-1", 14, pass), logLine("Moss, Eli", "B-2", 14, pass),
                               logLine("Moss, Eli", "B-2", 15, pass)}));
    auto& t = program().table;
    t.records.resize(3);
    t.records[0].FullName = "Moss, Eli";
    t.records[0].EmployeeID = "A-1";
    t.records[1].FullName = "Moss, Eli";
    t.records[1].EmployeeID = "B-2";
    t.NameCount = 2;
    program().report.SelectedEmployeeName = "Moss, Eli";
    program().report.SelectedEmployeeID = "B-2";
    // With two table entries of that name, the selected ID B-2 picks out its lines of the 14th and
    // the 15th.
    ASSERT_TRUE(MakeIndividualLogReport().written());
    EXPECT_EQ(splitTextLines(dir.read("INDIV.CSV")).size(), 2);
    // With one employee of that name the name alone decides, as the log lines of an older ID still belong to it.
    t.NameCount = 1;
    program().report.SelectedEmployeeID = "A-1";
    t.records[0].EmployeeID = "A-1";
    ASSERT_TRUE(MakeIndividualLogReport().written());
    EXPECT_EQ(splitTextLines(dir.read("INDIV.CSV")).size(), 3);
}

TEST_F(LogReportRun, MissingLogGivesEmptyReport)
{
    // With no log file the run still succeeds, and the older contents are replaced by empty files.
    ASSERT_TRUE(MakeDailyLogReport().written());
    EXPECT_TRUE(dir.read("DAILY.TXT").isEmpty());
    EXPECT_TRUE(dir.read("DAILY.CSV").isEmpty());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(LogReportRun, FailuresNameTheirPhase)
{
    // A log that exists but cannot be read: both report files end empty.
    QDir(dir.path()).mkdir("LOG.TXT");
    EXPECT_FALSE(MakeDailyLogReport().written());
    EXPECT_TRUE(dir.read("DAILY.TXT").isEmpty());
    EXPECT_TRUE(dir.read("DAILY.CSV").isEmpty());

    program().settings.DailyCsvPath = dir.file("missing/DAILY.CSV");
    dir.write("DAILY.TXT", "an older report\r\n");
    // The log is still an unreadable folder, yet this run's one message names the CSV file and not
    // the log, while the text file still ends empty.
    EXPECT_FALSE(MakeDailyLogReport().written());
    EXPECT_TRUE(dir.read("DAILY.TXT").isEmpty());

    program().settings.IndivTxtPath = dir.file("missing/INDIV.TXT");
    EXPECT_FALSE(MakeIndividualLogReport().written());

    // Each failed run shows exactly one box, in the order of the runs, and each message begins
    // with a blank.
    EXPECT_EQ(boxes(),
              (QStringList{" Error opening Log file to read for daily report",
                           " Error opening daily log .CSV file to write", " Error opening daily log file to write"}));
}

TEST_F(LogReportRun, AReadThatFailsPartWayLeavesTheOldFilesAndSaysSo)
{
    const QString pass = "13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45";
    QStringList lines;
    for (int i = 0; i < 2000; ++i)
        lines << QString("Orban, Tessa, M2-%1, 12-14-2005, ").arg(i) + pass;
    dir.write("LOG.TXT", crlf(lines));
    dir.write("DAILY.TXT", "an older report\r\n");
    dir.write("DAILY.CSV", "an older list\r\n");
    program().report.ReportDate = QDate(2005, 12, 14);
    {
        // The faulty file system lasts only for this block, so the run after it reads the whole
        // log and writes 2000 lines.
        FaultyFileSystem faults;
        faults.readRoom = 40000;
        EXPECT_FALSE(MakeDailyLogReport().written());
        EXPECT_GT(faults.reads, 0);
    }
    EXPECT_EQ(boxes(), QStringList{" Error Generating Daily Log"});
    // The files hold what was listed before the read failed, no more.
    const QByteArray text = dir.read("DAILY.TXT");
    EXPECT_TRUE(text.contains("M2-0 ")) << text.left(200).toStdString();
    EXPECT_FALSE(text.contains("M2-1999 "));
    EXPECT_TRUE(MakeDailyLogReport().written());
    EXPECT_EQ(dir.read("DAILY.CSV").count("\r\n"), 2000);
}

} // namespace

// The leading byte-order mark is dropped, and a CR is dropped only before an LF or at the end of
// the file. A missing file counts as an empty log that reads without error; a folder fails and
// yields no lines.
TEST(LogScan, LinesEndAtLfOnlyAndAMissingLogReadsAsEmpty)
{
    ScratchDir dir;
    // A CR of its own is part of its line in the log, unlike in the program's other text files.
    dir.write("LOG.TXT", "\xEF\xBB\xBF"
                         "one\r\ntwo\rstill two\nthree\r");
    QList<QByteArray> lines;
    const auto take = [&lines](QByteArrayView line) {
        lines.append(line.toByteArray());
        return true;
    };
    // The log's name matches without regard to case.
    EXPECT_TRUE(readLog(dir.file("log.txt"), LineEnds::LfOnly, take));
    EXPECT_EQ(lines, (QList<QByteArray>{"one", "two\rstill two", "three"}));

    lines.clear();
    EXPECT_TRUE(readLog(dir.file("none.txt"), LineEnds::LfOnly, take));
    QDir(dir.path()).mkdir("folder");
    EXPECT_FALSE(readLog(dir.file("folder"), LineEnds::LfOnly, take));
    EXPECT_TRUE(lines.isEmpty());
}

// Blanks around a field are dropped but blanks inside it are kept. The right-foot field may be
// empty. A ComFail in the sixth field needs no foot fields. Lines with fewer fields, or with a
// last name that is blank or "*", are not taken.
TEST(LogScan, FieldsSplitAtEveryCommaWithTheirBlanksDropped)
{
    struct Case {
        const char* line;
        bool taken;
        const char* fields; // last|first|ID|date|time|wrist|left|right, when taken
    };
    const Case cases[] = {
        {"Doe , John,ID1,01-02-2026,10:00,Wok,Lok,Rhi", true, "Doe|John|ID1|01-02-2026|10:00|Wok|Lok|Rhi"},
        // Commas on both sides of sixteen-byte steps, in long fields and short ones.
        {"Abcdefghijklmnopqrstuvwxyz,B,C,D,E,Wok,Lok,Rhi,5.1,6.2", true,
         "Abcdefghijklmnopqrstuvwxyz|B|C|D|E|Wok|Lok|Rhi"},
        {"Abcdefghijklmno,Bcdefghijklmnopq,C,D,E,Wok,Lok,Rhi", true,
         "Abcdefghijklmno|Bcdefghijklmnopq|C|D|E|Wok|Lok|Rhi"},
        {"   Long   Name   With   Blanks   ,  F  ,  I  ,  D  ,  T  ,  Wok  ,  Lok  ,  Rhi  ", true,
         "Long   Name   With   Blanks|F|I|D|T|Wok|Lok|Rhi"},
        {"A,B,C,D,T,Wok,Lok,", true, "A|B|C|D|T|Wok|Lok|"},
        {"A,B,C,D,T, ComFail ", true, "A|B|C|D|T|ComFail||"},
        {"A,,,,,ComFail,x", true, "A|||||ComFail||"},
        {"A,B,C,D,T,Wok,Lok", false, ""},
        {"A,B,C,D,T", false, ""},
        {"A,B,C,D", false, ""},
        {"A,B,C,D,", false, ""},
        {" * ,B,C,D,T,Wok,Lok,Rhi", false, ""},
        {"   ,B,C,D,T,Wok,Lok,Rhi", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        LogFieldBytes r;
        const bool taken = splitLogFieldHead(QByteArrayView(c.line), r) && splitLogFieldTail(r);
        EXPECT_EQ(taken, c.taken) << c.line;
        // Fields are compared only when the line was taken both in fact and in the case table.
        if (!taken || !c.taken)
            continue;
        const QByteArray got =
            QByteArrayList{r.LastName.toByteArray(), r.FirstName.toByteArray(), r.EmployeeID.toByteArray(),
                           r.DateText.toByteArray(), r.TimeText.toByteArray(),  r.WristCode.toByteArray(),
                           r.LeftCode.toByteArray(), r.RightCode.toByteArray()}
                .join('|');
        EXPECT_EQ(got, QByteArray(c.fields)) << c.line;
        // The ComFail flag must be set exactly when the wrist field reads "ComFail".
        EXPECT_EQ(r.ComFail, got.contains("ComFail")) << c.line;
    }
}
