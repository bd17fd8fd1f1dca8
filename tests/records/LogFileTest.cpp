#include "records/LogFile.h"

#include "platform/Clock.h"
#include "platform/Retry.h"
#include "records/Messages.h"
#include "records/Program.h"
#include "support/FaultyFileSystem.h"
#include "support/SecondProcess.h"
#include "support/TestSupport.h"

#include <functional>
#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

const QDateTime kAt(QDate(2005, 12, 14), QTime(13, 5, 9));
const QString kStart = "Pellwick, Arlo      , 12-345             , 12-14-2005, 13:05:09, ";

TestReading comFail()
{
    TestReading t = testReading("Wok", "Lok", "Rok", 1, 2, 3);
    t.ReadingError = -1;
    return t;
}

TEST(FormatReading, HundredthsWithTwoWholeDigits)
{
    struct {
        float x;
        const char* text;
    } const cases[] = {
        {5.67f, "05.67"},  {0.3f, "00.30"},     {5.996f, "06.00"}, {100.0f, "100.00"}, {1000.0f, "1000.00"},
        {0.0f, "0.00"},    {-0.5f, "-1.00"},    {-42.0f, "-1.00"}, {5.675f, "05.68"},  {99.98f, "99.98"},
        {0.001f, "00.00"}, {99.995f, "100.00"}, {50.45f, "50.45"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatReading(c.x), c.text) << c.x;
}

TEST(LogRecordFormat, Goldens)
{
    struct {
        const char* name;
        QString fullName, id;
        TestReading reading;
        QString expected;
    } const cases[] = {
        {"pass", "Pellwick, Arlo", "12-345", testReading("Wok", "Lok", "Rok", 5.67f, 30.12f, 50.45f),
         kStart + "Wok, Lok, Rok, 05.67, 30.12, 50.45"},
        {"over range", "Pellwick, Arlo", "12-345", testReading("Whi", "Lok", "Rhi", 100.0f, 30.12f, 1000.0f),
         kStart + "Whi, Lok, Rhi, 100.00, 30.12, 1000.00"},
        {"heels not used above 99.98", "Pellwick, Arlo", "12-345", testReading("Wok", "L- ", "R- ", 5.67f, 100, 99.99f),
         kStart + "Wok, L- , R- , 05.67, -, - "},
        {"wrist not used above 99.98", "Pellwick, Arlo", "12-345",
         testReading("W- ", "Lok", "Rok", 150, 30.12f, 50.45f), kStart + "W- , Lok, Rok, -, 30.12, 50.45"},
        {"not used at 99.98 keeps the number", "Pellwick, Arlo", "12-345",
         testReading("W- ", "L- ", "R- ", 99.98f, 99.98f, 99.98f), kStart + "W- , L- , R- , 99.98, 99.98, 99.98"},
        {"communication failure", "Pellwick, Arlo", "12-345", comFail(), kStart + "ComFail,  *,  *,  *,  *,  *,  *"},
        {"name of 20 and ID of 19", "Abcdefghijklm, Nopqr", "1234567890123456789", comFail(),
         "Abcdefghijklm, Nopqr, 1234567890123456789, 12-14-2005, 13:05:09, ComFail,  *,  *,  *,  *,  *,  *"},
        {"longer name and ID are never cut", "Abcdefghijklmnopqrstuvw, Xy", "WG-12345678901234567890",
         testReading("Wok", "Lok", "Rok", 1, 2, 3),
         "Abcdefghijklmnopqrstuvw, Xy, WG-12345678901234567890, 12-14-2005, 13:05:09, Wok, Lok, Rok, 01.00, 02.00, "
         "03.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatLogRecord(c.fullName, c.id, kAt, c.reading), c.expected) << c.name;

    // A normal line has 11 comma-separated fields; a communication failure one more.
    EXPECT_EQ(cases[0].expected.split(',').size(), 11);
    EXPECT_EQ(cases[5].expected.split(',').size(), 12);
    // Early in the morning and early in the year, whatever the locale.
    EXPECT_EQ(formatLogRecord("A, B", "1", QDateTime(QDate(2026, 1, 2), QTime(0, 0, 1)), comFail()).mid(43, 20),
              "01-02-2026, 00:00:01");
}

class LogWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        Clock::setFixed(kAt);
        program().settings.ProgramDir = dir.path();
        program().settings.LogPath = dir.file("LOG.TXT");
        person.FullName = "Pellwick, Arlo";
        person.EmployeeID = "12-345";
    }
    void TearDown() override { Clock::reset(); }

    void judged(const TestReading& r) { reading = r; }
    // One judged test's road to the log: kept safe first, then written once the tester was answered.
    bool write()
    {
        keepLogRecord(person, reading, Clock::now());
        last = WriteLogRecord();
        return last == LogWrite::Logged;
    }
    // A directory where the log should be: the log cannot be opened however often it is tried.
    void blockLog() { ASSERT_TRUE(QDir(dir.path()).mkdir("LOG.TXT")); }
    void unblockLog() { ASSERT_TRUE(QDir(dir.path()).rmdir("LOG.TXT")); }

    ScratchDir dir;
    FakeMessages shown;
    EmployeeRecord person;
    TestReading reading;
    LogWrite last = LogWrite::Logged;
};

TEST_F(LogWriter, AppendsWholeLinesInOrder)
{
    dir.write("LOG.TXT", crlf({"earlier line"}));
    judged(testReading("Wok", "Lok", "Rok", 5.67f, 30.12f, 50.45f));
    EXPECT_TRUE(write());
    judged(comFail());
    EXPECT_TRUE(write());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line", kStart + "Wok, Lok, Rok, 05.67, 30.12, 50.45",
                                         kStart + "ComFail,  *,  *,  *,  *,  *,  *"}));
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
}

TEST_F(LogWriter, FindsTheLogWhateverTheCaseOfItsName)
{
    dir.write("log.txt", crlf({"x"}));
    judged(comFail());
    write();
    EXPECT_EQ(dir.read("log.txt"), crlf({"x", kStart + "ComFail,  *,  *,  *,  *,  *,  *"}));
    EXPECT_FALSE(QFile::exists(dir.file("LOG.TXT")));
}

TEST_F(LogWriter, NonAsciiNamesAreWrittenAsWindows1252)
{
    person.FullName = QString::fromUtf8("Mu\u00f1oz, Jos\u00e9");
    judged(comFail());
    write();
    EXPECT_TRUE(dir.read("LOG.TXT").startsWith("Mu\xf1oz, Jos\xe9         , "));
}

TEST_F(LogWriter, UnopenableLogKeepsTheLineAndAppendsItAheadOfTheNext)
{
    blockLog();
    judged(testReading("Wlo", "Lok", "Rok", 0.1f, 30.12f, 50.45f));
    EXPECT_FALSE(write());
    EXPECT_EQ(last, LogWrite::Spooled);
    EXPECT_EQ(logOpenErrorText(), " Error opening Log file.  It may be in use. Please try again.");

    Clock::setFixed(kAt.addSecs(60));
    judged(comFail());
    EXPECT_FALSE(write());
    EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({kStart + "Wlo, Lok, Rok, 00.10, 30.12, 50.45",
                                                 "Pellwick, Arlo      , 12-345             , 12-14-2005, 13:06:09, "
                                                 "ComFail,  *,  *,  *,  *,  *,  *"}));

    unblockLog();
    Clock::setFixed(kAt.addSecs(120));
    judged(testReading("Wok", "Lok", "Rok", 5.67f, 30.12f, 50.45f));
    EXPECT_TRUE(write());
    const QStringList lines = splitTextLines(dir.read("LOG.TXT"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].contains("13:05:09, Wlo"));
    EXPECT_TRUE(lines[1].contains("13:06:09, ComFail"));
    EXPECT_TRUE(lines[2].contains("13:07:09, Wok"));
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
    EXPECT_TRUE(shown.shown.empty()) << "no box while the spool holds the lines";
}

TEST_F(LogWriter, StartUpAppendsTheSpool)
{
    EXPECT_TRUE(appendLogSpool()); // nothing waits
    blockLog();
    judged(comFail());
    write();
    EXPECT_FALSE(appendLogSpool());
    EXPECT_NE(dir.read(kLogSpoolFileName), "");

    unblockLog();
    dir.write("LOG.TXT", crlf({"other station"}));
    EXPECT_TRUE(appendLogSpool());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"other station", kStart + "ComFail,  *,  *,  *,  *,  *,  *"}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
    EXPECT_TRUE(appendLogSpool());
}

TEST_F(LogWriter, FullDiskLeavesLogAndSpoolWholeAndLosesNothingInThem)
{
    const QString comFailLine = kStart + "ComFail,  *,  *,  *,  *,  *,  *";
    dir.write("LOG.TXT", crlf({"earlier line"}));
    dir.write(kLogSpoolFileName, crlf({"waiting line"}));
    judged(comFail());
    {
        FaultyFileSystem fs;
        fs.diskRoom = 10; // each append gets a few bytes in, then the disk is full
        EXPECT_FALSE(write());
        fs.diskRoom = 10;
        EXPECT_FALSE(write());
    }
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line"}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({"waiting line"}));
    ASSERT_EQ(shown.shown.size(), 2u);
    EXPECT_EQ(shown.shown[1].text, logOpenErrorText());

    // With room again the waiting line goes first, then the two lines that waited in memory, every line whole.
    EXPECT_TRUE(write());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line", "waiting line", comFailLine, comFailLine, comFailLine}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
}

TEST_F(LogWriter, SpooledLinesReachTheLogOnceWhereverTheProgramDies)
{
    const QByteArray waiting = crlf({"waiting 1", "waiting 2"});
    struct Case {
        const char* name;
        bool killedAfterTheAppend; // else just before it
        QByteArray othersLine;     // appended by another station between the start and the append
    } cases[] = {
        {"killed after the append, before the spool is emptied", true, {}},
        {"the same, another station appended meanwhile", true, "other station\r\n"},
        {"killed before the append", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("LOG.TXT", crlf({"earlier line"}));
        dir.write(kLogSpoolFileName, waiting);
        {
            FaultyFileSystem fs;
            fs.limitedFile = QFileInfo(dir.file("LOG.TXT")).canonicalFilePath();
            fs.limitedSize =
                dir.read("LOG.TXT").size() + c.othersLine.size() + (c.killedAfterTheAppend ? waiting.size() : 0);
            fs.deadWhenLimitReached = true;
            fs.othersAppend = c.othersLine;
            EXPECT_FALSE(appendLogSpool() && !c.killedAfterTheAppend);
            EXPECT_TRUE(fs.dead);
            EXPECT_NE(dir.read(kLogSpoolFileName), "");
        }
        // The next start.
        EXPECT_TRUE(appendLogSpool());
        EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line"}) + c.othersLine + waiting);
        EXPECT_EQ(dir.read(kLogSpoolFileName), "");
        EXPECT_FALSE(QFile::exists(dir.file(kLogSpoolMarkFileName)));
    }
}

// A long spool is appended in one write that a kill can cut anywhere, even inside a line.
TEST_F(LogWriter, ALongSpoolCutByAKillIsCompletedNotAppendedAgain)
{
    QStringList spooled;
    for (int i = 0; i < 2000; ++i)
        spooled << kStart + QStringLiteral("Wok, Lok, Rok, 05.67, 30.12, %1").arg(i, 5, 10, QLatin1Char('0'));
    const QByteArray waiting = crlf(spooled);
    const qint64 lineSize = crlf({spooled[0]}).size();
    const QByteArray earlier = crlf({"earlier line"});
    struct Case {
        const char* name;
        qint64 cutAt;            // bytes of the spool that reached the log before the kill
        QByteArray othersBefore; // another station's line, appended after the start and before the append
        qint64 secondCutAt = -1; // the next start is killed too, when its append reaches this byte of the spool
    } cases[] = {
        {"cut inside a line, far into the spool", 1835 * lineSize + 37, {}},
        {"cut between the CR and the LF of a line", 700 * lineSize - 1, {}},
        {"cut at a line's end", 1200 * lineSize, {}},
        {"cut in the first line", 5, {}},
        {"cut in the last line", waiting.size() - 3, {}},
        {"another station appended first, cut inside a line", 911 * lineSize + 50, "other station\r\n"},
        {"the next start is cut too, inside its first line", 300 * lineSize + 20, {}, 300 * lineSize + 60},
        {"the next start is cut too, further on", 300 * lineSize + 20, {}, 1500 * lineSize + 7},
    };
    const QString log = dir.file("LOG.TXT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("LOG.TXT", earlier);
        dir.write(kLogSpoolFileName, waiting);
        {
            FaultyFileSystem fs;
            fs.limitedFile = QFileInfo(log).canonicalFilePath();
            fs.limitedSize = earlier.size() + c.othersBefore.size() + c.cutAt;
            fs.deadWhenLimitReached = true;
            fs.othersAppend = c.othersBefore;
            EXPECT_FALSE(appendLogSpool());
            EXPECT_TRUE(fs.dead);
        }
        ASSERT_EQ(QFileInfo(log).size(), earlier.size() + c.othersBefore.size() + c.cutAt);
        if (c.secondCutAt >= 0) {
            FaultyFileSystem fs;
            fs.limitedFile = QFileInfo(log).canonicalFilePath();
            fs.limitedSize = earlier.size() + c.othersBefore.size() + c.secondCutAt;
            fs.deadWhenLimitReached = true;
            EXPECT_FALSE(appendLogSpool());
            EXPECT_TRUE(fs.dead);
        }
        // The next start: every spooled line in the log once, whole, in order.
        EXPECT_TRUE(appendLogSpool());
        const QByteArray now = dir.read("LOG.TXT");
        EXPECT_EQ(now.size(), earlier.size() + c.othersBefore.size() + waiting.size());
        EXPECT_TRUE(now == earlier + c.othersBefore + waiting) << now.sliced(0, 200).toStdString();
        EXPECT_EQ(dir.read(kLogSpoolFileName), "");
        EXPECT_FALSE(QFile::exists(dir.file(kLogSpoolMarkFileName)));
    }
}

// The line judged while lines wait goes into the log behind them; a kill in that append loses none of them.
TEST_F(LogWriter, ALineWrittenBehindTheSpoolSurvivesAKillInItsAppend)
{
    const QByteArray earlier = crlf({"earlier line"});
    const QByteArray waiting = crlf({"waiting 1", "waiting 2"});
    const QByteArray judgedLine = crlf({kStart + "ComFail,  *,  *,  *,  *,  *,  *"});
    judged(comFail());
    for (const qint64 cutAt : {qint64(4), waiting.size() + 10, waiting.size() + judgedLine.size() - 1}) {
        SCOPED_TRACE(cutAt);
        dir.write("LOG.TXT", earlier);
        dir.write(kLogSpoolFileName, waiting);
        {
            FaultyFileSystem fs;
            fs.limitedFile = QFileInfo(dir.file("LOG.TXT")).canonicalFilePath();
            fs.limitedSize = earlier.size() + cutAt;
            fs.deadWhenLimitReached = true;
            write();
            EXPECT_TRUE(fs.dead);
        }
        EXPECT_TRUE(appendLogSpool());
        EXPECT_EQ(dir.read("LOG.TXT"), earlier + waiting + judgedLine);
        EXPECT_EQ(dir.read(kLogSpoolFileName), "");
    }
}

// A kill during the spool's own append leaves its last line without a line end: that test never got its answer,
// so the replay drops the piece, and so does the next append, which would otherwise close it into a line.
TEST_F(LogWriter, ASpoolLineCutByAKillIsDroppedNeverLogged)
{
    const QByteArray answered = crlf({"answered 1"});
    const QString comFailLine = kStart + "ComFail,  *,  *,  *,  *,  *,  *";
    judged(comFail());
    dir.write("LOG.TXT", "");
    dir.write(kLogSpoolFileName, answered);
    {
        FaultyFileSystem fs;
        fs.limitedFile = QFileInfo(dir.file(kLogSpoolFileName)).canonicalFilePath();
        fs.limitedSize = answered.size() + 20; // the kill comes 20 bytes into the judged test's line
        fs.deadWhenLimitReached = true;
        keepLogRecord(person, reading, Clock::now());
        EXPECT_TRUE(fs.dead);
    }
    ASSERT_EQ(dir.read(kLogSpoolFileName), answered + comFailLine.left(20).toLatin1());
    // The next start takes the whole lines only. (This process lives on: the line whose append failed waited in its
    // memory and goes in once.)
    EXPECT_TRUE(appendLogSpool());
    EXPECT_EQ(dir.read("LOG.TXT"), answered + crlf({comFailLine}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");

    // A judged test spooled behind a cut piece while the log is locked elsewhere: the piece goes first.
    dir.write(kLogSpoolFileName, crlf({"answered 2"}) + "cut pie");
    {
        LockHoldingProcess other(dir.file("LOG.TXT"));
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(write());
        EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({"answered 2", comFailLine}));
    }
    EXPECT_TRUE(appendLogSpool());
    EXPECT_EQ(dir.read("LOG.TXT"), answered + crlf({comFailLine, "answered 2", comFailLine}));

    // So too when lines that waited in memory (the spool was busy) join a spool with a cut piece.
    dir.write("LOG.TXT", "");
    dir.write(kLogSpoolFileName, crlf({"answered 3"}) + "cut pie");
    {
        LockHoldingProcess other(logSpoolPath());
        ASSERT_TRUE(other.held());
        EXPECT_EQ(keepLogRecord(person, reading, Clock::now()).kept, LogLineKept::Memory);
    }
    {
        LockHoldingProcess other(dir.file("LOG.TXT"));
        ASSERT_TRUE(other.held());
        EXPECT_EQ(WriteLogRecord(), LogWrite::Spooled);
        EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({"answered 3", comFailLine}));
    }
    EXPECT_TRUE(appendLogSpool());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"answered 3", comFailLine}));
}

// The line is synced in the spool before the tester is answered; a busy spool or one without room leaves it in
// memory, from where it reaches the log behind what waited there.
TEST_F(LogWriter, KeepingTheLineSyncsItIntoTheSpoolOrKeepsItInMemory)
{
    const QString comFailLine = kStart + "ComFail,  *,  *,  *,  *,  *,  *";
    {
        FaultyFileSystem fs;
        const LogRecord kept = keepLogRecord(person, comFail(), Clock::now());
        EXPECT_EQ(kept.kept, LogLineKept::Spool);
        EXPECT_EQ(kept.line, comFailLine);
        EXPECT_EQ(fs.writes, 1);
        EXPECT_GE(fs.fileSyncs, 1);
    }
    EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({comFailLine}));
    {
        LockHoldingProcess other(logSpoolPath());
        ASSERT_TRUE(other.held());
        EXPECT_EQ(keepLogRecord(person, comFail(), Clock::now()).kept, LogLineKept::Memory);
    }
    {
        FaultyFileSystem fs;
        fs.diskRoom = 0;
        EXPECT_EQ(keepLogRecord(person, comFail(), Clock::now()).kept, LogLineKept::Memory);
    }
    EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({comFailLine}));
    // The next line that the spool takes brings the two from memory with it, in order.
    Clock::setFixed(kAt.addSecs(1));
    EXPECT_EQ(keepLogRecord(person, comFail(), Clock::now()).kept, LogLineKept::Spool);
    EXPECT_EQ(splitTextLines(dir.read(kLogSpoolFileName)).size(), 4);
    EXPECT_TRUE(splitTextLines(dir.read(kLogSpoolFileName)).last().contains("13:05:10"));
    EXPECT_EQ(WriteLogRecord(), LogWrite::Logged);
    EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).size(), 4);
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
}

TEST_F(LogWriter, RetriesWhileTheLogIsBusyAndLetsEventsRun)
{
    blockLog();
    // Freed by an event that can only run between two attempts.
    QTimer::singleShot(0, [this] { unblockLog(); });
    judged(comFail());
    EXPECT_TRUE(write());
    EXPECT_TRUE(shown.shown.empty());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({kStart + "ComFail,  *,  *,  *,  *,  *,  *"}));
}

} // namespace

namespace {

QString stamped(int second)
{
    return "Pellwick, Arlo      , 12-345             , 12-14-2005, 13:05:" +
           QString::number(second).rightJustified(2, '0') + ", ComFail,  *,  *,  *,  *,  *,  *";
}

} // namespace

TEST_F(LogWriter, BothFoldersFullKeepTheLinesInMemoryUntilEitherHasRoom)
{
    dir.write("LOG.TXT", crlf({"earlier line"}));
    judged(comFail());
    {
        FaultyFileSystem fs;
        fs.diskRoom = 0;
        for (int second : {1, 2, 3}) {
            Clock::setFixed(QDateTime(kAt.date(), QTime(13, 5, second)));
            EXPECT_FALSE(write());
        }
        EXPECT_EQ(shown.shown.size(), 3u) << "one box per judged test";
        // Retries while the disks stay full: one try each, no box.
        const int writesBefore = fs.writes;
        retryWaitingLogLines();
        EXPECT_EQ(fs.writes - writesBefore, 2) << "one try at the log and one at the spool";
        EXPECT_EQ(shown.shown.size(), 3u);
    }
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line"}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");

    // Room again: the clock's next tick writes them, in order.
    retryWaitingLogLines();
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line", stamped(1), stamped(2), stamped(3)}));
    EXPECT_EQ(shown.shown.size(), 3u);
}

TEST_F(LogWriter, LinesInMemoryGoToTheSpoolWhenOnlyItsFolderHasRoomAndAheadOfTheNextLine)
{
    dir.write("LOG.TXT", crlf({"earlier line"}));
    judged(comFail());
    {
        FaultyFileSystem fs;
        fs.diskRoom = 0;
        Clock::setFixed(QDateTime(kAt.date(), QTime(13, 5, 1)));
        EXPECT_FALSE(write());
    }
    {
        // The log's folder stays full; the program folder has room.
        FaultyFileSystem fs;
        fs.limitedFile = QFileInfo(dir.file("LOG.TXT")).canonicalFilePath();
        fs.limitedSize = dir.read("LOG.TXT").size();
        retryWaitingLogLines();
        EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({stamped(1)}));
        // The next tick tries the spool's line at the log, which stays full: nothing moves, nothing is doubled.
        retryWaitingLogLines();
        EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({stamped(1)}));
        EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line"}));
    }
    {
        FaultyFileSystem fs;
        fs.diskRoom = 0;
        Clock::setFixed(QDateTime(kAt.date(), QTime(13, 5, 2)));
        EXPECT_FALSE(write());
    }
    Clock::setFixed(QDateTime(kAt.date(), QTime(13, 5, 3)));
    EXPECT_TRUE(write());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line", stamped(1), stamped(2), stamped(3)}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), "");
    EXPECT_EQ(shown.shown.size(), 2u);
}

// Another station holds the log's lock (it moves or replaces it) for longer than the attempts last.
TEST_F(LogWriter, ALogLockedElsewhereSendsTheLineToTheSpool)
{
    dir.write("LOG.TXT", crlf({"earlier line"}));
    judged(comFail());
    {
        LockHoldingProcess other(dir.file("LOG.TXT"));
        ASSERT_TRUE(other.held());
        EXPECT_FALSE(write());
        EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line"}));
        EXPECT_EQ(dir.read(kLogSpoolFileName), crlf({kStart + "ComFail,  *,  *,  *,  *,  *,  *"}));
        // Safe in the spool: the judgement says so itself, without a box that would hold the station.
        EXPECT_EQ(last, LogWrite::Spooled);
        EXPECT_TRUE(shown.shown.empty());
    }
    EXPECT_TRUE(appendLogSpool());
    EXPECT_EQ(dir.read("LOG.TXT"), crlf({"earlier line", kStart + "ComFail,  *,  *,  *,  *,  *,  *"}));
}

// Two stations of one program folder share its spool: one spools while the other empties it into the log.
TEST_F(LogWriter, ASpoolSharedWithAnotherStationLosesNoneOfItsLines)
{
    setRetryWaitScale(0.1);
    dir.write("LOG.TXT", "");
    int lines = 0;
    {
        AppendingProcess other(logSpoolPath(), "spooled");
        for (int i = 0; i < 200; ++i) {
            appendLogSpool();
            ::usleep(1000);
        }
        lines = other.stop();
    }
    EXPECT_TRUE(appendLogSpool());
    ASSERT_GT(lines, 20);
    QByteArray expected;
    for (int n = 0; n < lines; ++n)
        expected += "spooled " + QByteArray::number(n).rightJustified(5, '0') + "\r\n";
    EXPECT_EQ(dir.read("LOG.TXT"), expected);
}

// ---- review: the clock's tick while the box for a kept line is up --------------------------------------------

namespace {

class BoxThatWaits final : public Messages {
public:
    BoxThatWaits() { setMessages(this); }
    ~BoxThatWaits() override { setMessages(nullptr); }
    void showTimedMessage(const QString&, int) override {}
    void warningBox(const QString&) override
    {
        ++boxes;
        if (whileUp)
            whileUp();
    }
    std::function<void()> whileUp;
    int boxes = 0;
};

} // namespace

// Both folders full: the box for the judged test is up (modal, the clock runs) when room comes back. The ticks
// during the box must write the line; a kill while the operator has not yet answered then loses nothing.
TEST(LogWriterInMemory, TicksWhileTheBoxIsUpWriteTheLinesKeptInMemory)
{
    ScratchDir dir;
    Clock::setFixed(kAt);
    program().settings.ProgramDir = dir.path();
    program().settings.LogPath = dir.file("LOG.TXT");
    dir.write("LOG.TXT", crlf({"earlier line"}));
    EmployeeRecord person;
    person.FullName = "Pellwick, Arlo";
    person.EmployeeID = "12-345";

    BoxThatWaits box;
    std::optional<FaultyFileSystem> fs;
    fs.emplace();
    fs->diskRoom = 0;
    QByteArray logAfterTick;
    box.whileUp = [&] {
        fs.reset();             // room again
        retryWaitingLogLines(); // the one-second clock's tick, while the box waits for OK
        logAfterTick = dir.read("LOG.TXT");
    };
    keepLogRecord(person, comFail(), Clock::now());
    EXPECT_EQ(WriteLogRecord(), LogWrite::InMemory);
    EXPECT_EQ(box.boxes, 1);
    EXPECT_EQ(logAfterTick, crlf({"earlier line", kStart + "ComFail,  *,  *,  *,  *,  *,  *"}))
        << "the tick during the box did nothing";
    retryWaitingLogLines();
    Clock::reset();
}
