/*
 * Tests the log sort at three levels: the sort key taken from a line, the two-way merge of line
 * streams, and whole runs of LogSortRun on a scratch program directory with station folders, a
 * NetList.txt station list, backups, per-station histories and "LogSort-*" pieces taken from
 * station logs. The LogSortRunTest fixture builds stations and reads back files and the messages
 * FakeMessages captures. A LogSortView::showCounts callback that sees "Processing..." lets a test
 * change files while a merge is in progress. Later tests add helper processes that append or hold
 * locks, FaultyFileSystem to refuse hard links or cap a file, and the LogSortForm window started
 * by its timer.
 */
#include "setup/LogSort.h"
#include "setup/ui/LogSortForm.h"

#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/Retry.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "support/FaultyFileSystem.h"
#include "support/SecondProcess.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/** A log record of `name` at `date` and `time`, as the log writer lays it out. */
QByteArray rec(const char* name, const char* date, const char* time,
               const char* result = "Wok, Lok, Rok, 05.67, 30.12, 50.45")
{
    // The name is padded to 20 bytes and the ID "12-345" to 19, each followed by ", ". The name
    // itself holds a comma, so the third comma of the line comes right after the ID and the sort
    // key starts at the date. For rec("Ames, Bo", "01-02-2006", "08:00:00") the key is
    // "01-02-2006, 08:00:00, Wok, ...".
    return QByteArray(name).leftJustified(20, ' ') + ", " + QByteArray("12-345").leftJustified(19, ' ') + ", " + date +
           ", " + time + ", " + result;
}

// Each entry, the last included, gets a CRLF, which is how the tests expect the sort to leave
// files. An empty list gives an empty array.
QByteArray lines(const QList<QByteArray>& list)
{
    QByteArray out;
    for (const QByteArray& l : list)
        out += l + "\r\n";
    return out;
}

// Collects the result of one merge: the lines passed to the sink, the counts, and the written
// count seen at each progress call.
struct Merged {
    QList<QByteArray> out;
    LogMergeCounts counts;
    QList<qint64> progressAt;
};

// The lists come by value because the sources consume them with takeFirst, so the caller's lists
// stay intact.
Merged merge(QList<QByteArray> in1, QList<QByteArray> in2)
{
    Merged m;
    // Each source pulls the next line from the front of its list and returns false once the list
    // is empty, which ends that input. The lambda holds a reference to in1 or in2, and both
    // outlive the mergeLogLines call.
    auto source = [](QList<QByteArray>& list) {
        return [&list](QByteArray& line) {
            if (list.isEmpty())
                return false;
            line = list.takeFirst();
            return true;
        };
    };
    const bool ok = mergeLogLines(
        source(in1), source(in2),
        [&](const QByteArray& line) {
            m.out.append(line);
            return true;
        },
        m.counts, [&](const LogMergeCounts& c) { m.progressAt.append(c.written); });
    EXPECT_TRUE(ok);
    return m;
}

// The key is the text after the third comma, trimmed of blanks. " x , y ,  z , w " gives "w", and
// "Cut, Short, 12-3,  " has nothing but blanks after its third comma, so its key is empty. With
// fewer commas, "a, b, c" gives "c" and a text with no comma is its own key.
TEST(LogSortKey, KeepsWhatFollowsTheThirdCommaWithoutItsBlanks)
{
    const struct {
        QByteArray line, key;
    } cases[] = {
        {rec("Pellwick, Arlo", "12-14-2005", "13:05:09"), "12-14-2005, 13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45"},
        {" x , y ,  z , w ", "w"},
        {"a, b, c", "c"}, // a text without a comma is kept whole
        {"no comma", "no comma"},
        {"Cut, Short, 12-3,  ", ""},
        {"", ""},
    };
    // The streamed line names the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(logSortKey(c.line), c.key) << c.line.constData();
}

// Byte comparison of whole keys puts "01-01-1990, ..." before "12-31-1979, ..." and "01-01-3001,
// ..." before "12-31-2005, ...". The year decides first only when both years lie within
// 1980..3000. Short keys "9" and "10" compare as bytes, so "10" comes first.
TEST(LogMerge, OrdersByYearThenKeyWithTheStationFirstOnEqualKeys)
{
    const QByteArray late2005 = rec("Ames, Bo", "12-31-2005", "17:00:00");
    const QByteArray early2006 = rec("Cole, Di", "01-02-2006", "08:00:00");
    const QByteArray sameKeyA = rec("Ames, Bo", "03-04-2006", "09:00:00");
    const QByteArray sameKeyB = rec("Ames, Ed", "03-04-2006", "09:00:00");
    const QByteArray year1979 = rec("Old, Al", "12-31-1979", "10:00:00");
    const QByteArray year1990 = rec("Old, Al", "01-01-1990", "10:00:00");
    // This line has three commas and nothing after the last, so its key is empty, and the empty
    // key sorts ahead of any other.
    const QByteArray cut = "Cut, Short, 12-3,";
    const QByteArray year1980 = rec("Old, Al", "12-31-1980", "10:00:00");
    const QByteArray year3000 = rec("New, Ny", "01-01-3000", "10:00:00");
    const QByteArray year3001 = rec("New, Ny", "01-01-3001", "10:00:00");
    const struct {
        const char* name;
        QList<QByteArray> in1, in2, out;
    } cases[] = {
        {"the earlier year first, from input 1", {late2005}, {early2006}, {late2005, early2006}},
        {"the earlier year first, from input 2", {early2006}, {late2005}, {late2005, early2006}},
        {"equal keys: input 2 (the station) first", {sameKeyA}, {sameKeyB}, {sameKeyB, sameKeyA}},
        // 1979 lies outside the years that count, so the whole keys decide and January comes first.
        {"a year outside 1980..3000 orders by the whole key", {year1979}, {year1990}, {year1990, year1979}},
        {"the years 1980 and 3000 still count", {year1980}, {year3000}, {year1980, year3000}},
        {"a year after 3000 orders by the whole key", {late2005}, {year3001}, {year3001, late2005}},
        {"a short key orders by the whole key", {"a, b, c, 9"}, {"a, b, c, 10"}, {"a, b, c, 10", "a, b, c, 9"}},
        {"an empty key from input 2 sorts first", {late2005}, {cut}, {cut, late2005}},
        {"an empty key from input 1 sorts first", {cut}, {late2005}, {cut, late2005}},
        {"equal lines apart are both kept", {late2005, early2006, late2005}, {}, {late2005, early2006, late2005}},
    };
    // No case holds two equal lines that would be written one after the other, so no duplicate may
    // be reported.
    for (const auto& c : cases) {
        const Merged m = merge(c.in1, c.in2);
        EXPECT_EQ(m.out, c.out) << c.name;
        EXPECT_FALSE(m.counts.duplicatesDropped) << c.name;
    }
}

// The line a comes from both inputs and so does c. The second copy of each is dropped because it
// repeats the line just written. Empty lines are counted as read (4 per input) but never written,
// which leaves written at 3.
TEST(LogMerge, DropsALineRepeatingTheLastWrittenAndCountsEmptyLines)
{
    const QByteArray a = rec("Ames, Bo", "01-02-2006", "08:00:00");
    const QByteArray b = rec("Cole, Di", "01-02-2006", "09:00:00");
    const QByteArray c = rec("Eads, Fy", "01-03-2006", "08:00:00");
    const Merged m = merge({"", a, c, ""}, {a, "", b, c});
    EXPECT_EQ(m.out, (QList<QByteArray>{a, b, c}));
    EXPECT_TRUE(m.counts.duplicatesDropped);
    EXPECT_EQ(m.counts.read1, 4);
    EXPECT_EQ(m.counts.read2, 4);
    EXPECT_EQ(m.counts.written, 3);
}

// The time field is the number 100000 + i, so the keys rise with i. Odd i go to input 1 and even i
// to input 2, which makes the merge alternate between them. Progress fires at 100 and 200 written.
// No call comes at the final 250.
TEST(LogMerge, ReportsProgressEveryHundredLines)
{
    QList<QByteArray> in1, in2;
    for (int i = 0; i < 250; ++i)
        (i % 2 ? in1 : in2).append(rec("Ames, Bo", "01-02-2006", QByteArray::number(100000 + i).constData()));
    const Merged m = merge(in1, in2);
    EXPECT_EQ(m.counts.written, 250);
    EXPECT_EQ(m.progressAt, (QList<qint64>{100, 200}));
}

// Shared records. a, b and c are in 2006 in rising key order, z is from 2005 and sorts before all
// of them, and n sorts after c.
const QByteArray a = rec("Ames, Bo", "01-02-2006", "08:00:00");
const QByteArray b = rec("Cole, Di", "01-02-2006", "09:00:00");
const QByteArray c = rec("Eads, Fy", "01-03-2006", "08:00:00");
const QByteArray z = rec("Zorn, Ul", "12-31-2005", "17:00:00");
const QByteArray n = rec("Nye, Oz", "01-04-2006", "08:00:00");

// Every run reads and writes files in dir, which acts as the program directory: log.txt, the
// backups and NetList.txt.
class LogSortRunTest : public ::testing::Test {
protected:
    // One test fixes the clock. Resetting it here keeps that fixed clock from reaching later
    // tests.
    ~LogSortRunTest() override { Clock::reset(); }

    // Creates the folder under dir and writes a log file only when lines are given, so an empty
    // list leaves a folder with no log. Returns the folder's full path, which is what the station
    // list names.
    QString station(const char* name, const QList<QByteArray>& log = {}, const char* logName = "Log.txt")
    {
        QDir(dir.path()).mkpath(QLatin1String(name));
        if (!log.isEmpty())
            dir.write(QString::fromLatin1(name) + '/' + QLatin1String(logName), lines(log));
        return dir.file(QLatin1String(name));
    }
    // NetList.txt holds one folder per CRLF-ended line, and its order is the order in which
    // stations are merged.
    void stationList(const QStringList& folders) { dir.write("NetList.txt", crlf(folders)); }
    QStringList shownTexts() const
    {
        QStringList texts;
        for (const auto& s : shown.shown)
            texts << s.text;
        return texts;
    }
    bool exists(const QString& name) const { return QFileInfo::exists(dir.file(name)); }
    // Files named "LogSort-*" are the pieces the sort moves a station's log into. A run that
    // completes leaves none of them behind.
    QStringList leftovers(const QString& folder) const
    {
        return QDir(dir.file(folder)).entryList({QStringLiteral("LogSort-*")}, QDir::Files);
    }

    ScratchDir dir;
    // Captures every message the run shows, with its text and duration, for the tests to compare.
    FakeMessages shown;
};

TEST_F(LogSortRunTest, MergesEveryStationAndMovesItsLinesIntoItsHistory)
{
    dir.write("log.txt", lines({a, c}));
    dir.write("logbak1.txt", lines({"previous run"}));
    const QString st1 = station("st1", {b, c});
    dir.write("st1/LogHist.txt", lines({"earlier history"}));
    const QString st2 = station("st2", {z}, "LOG.TXT");
    // The empty entry between the two stations is passed over with no message.
    stationList({st1, "", st2});

    // The first station appends a test while its log is being merged.
    LogSortView view;
    // Once st1's log has been moved aside, the callback writes a new st1/Log.txt. That line is not
    // part of this run's merge, so n must still be there afterwards and not in log.txt.
    view.showCounts = [&](const QString& c1, const QString&, const QString&) {
        if (c1 == "Processing..." && !exists("st1/Log.txt"))
            dir.write("st1/Log.txt", lines({n}));
    };
    LogSortRun(view).run();

    // c appears in both log.txt and st1, and only one copy is kept. z from 2005 goes ahead of the
    // 2006 lines.
    EXPECT_EQ(dir.read("log.txt"), lines({z, a, b, c}));
    // log1.txt holds the collected log as it stood before the last station's merge, here {a, b, c}
    // before z came from st2.
    EXPECT_EQ(dir.read("log1.txt"), lines({a, b, c}));
    // Backups once per run: the log as it was before the run, and the backup before that.
    EXPECT_EQ(dir.read("logbak1.txt"), lines({a, c}));
    EXPECT_EQ(dir.read("logbak2.txt"), lines({"previous run"}));
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({"earlier history", b, c}));
    EXPECT_EQ(dir.read("st1/Log.txt"), lines({n}));
    // The station's log is taken whatever the case of its name, and the history is written as
    // LogHist.txt.
    EXPECT_FALSE(exists("st2/LOG.TXT"));
    EXPECT_EQ(dir.read("st2/LogHist.txt"), lines({z}));
    EXPECT_TRUE(leftovers("st1").isEmpty());
    EXPECT_TRUE(shown.shown.empty()) << shownTexts().join('|').toStdString();
}

// Without NetList.txt the run tries the drive folders i: through l: and shows one message of 1
// second for each one it cannot reach. The collected log is left as it was, but logbak1.txt is
// still made and no log1.txt is written.
TEST_F(LogSortRunTest, WithoutAStationListReportsEachDriveFolderItCannotReach)
{
    dir.write("log.txt", lines({a}));
    LogSortRun().run();
    const QString tail = " can not be accessed for logsort.  Please check the network connections";
    EXPECT_EQ(shownTexts(), (QStringList{"i:/" + tail, "j:/" + tail, "k:/" + tail, "l:/" + tail}));
    for (const auto& s : shown.shown)
        EXPECT_EQ(s.seconds, 1);
    EXPECT_EQ(dir.read("log.txt"), lines({a}));
    EXPECT_EQ(dir.read("logbak1.txt"), lines({a}));
    EXPECT_FALSE(exists("log1.txt"));

    // A folder of that name in the program directory stands for the drive.
    shown.shown.clear();
    station("j:", {b});
    LogSortRun().run();
    EXPECT_EQ(shownTexts(), (QStringList{"i:/" + tail, "k:/" + tail, "l:/" + tail}));
    EXPECT_EQ(dir.read("log.txt"), lines({a, b}));
    EXPECT_EQ(dir.read("j:/LogHist.txt"), lines({b}));
}

// With no log.txt, the first station's bytes are copied unchanged, still unsorted and without a
// final line end, to log1.txt, and they become the collected log. Merging st2's b then gives b
// first (its key is below c's), then c and a in the order they arrived. The last line gains its
// CRLF both there and in the history.
TEST_F(LogSortRunTest, WithoutACollectedLogTheFirstStationBecomesItUnchanged)
{
    const QByteArray unsorted = lines({c, a}) + "no line end";
    const QString st1 = station("st1");
    dir.write("st1/Log.txt", unsorted);
    const QString st2 = station("st2", {b});
    stationList({st1, st2});
    LogSortRun().run();
    EXPECT_EQ(dir.read("log1.txt"), unsorted);
    EXPECT_EQ(dir.read("log.txt"), lines({b, c, a, "no line end"}));
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({c, a, "no line end"}));
}

// A 4 MiB line of 'x' names no reachable folder. It is skipped with no message, and st1 after it
// is still merged.
TEST_F(LogSortRunTest, AStationListLineLongerThanAnyPathIsPassedOverAndTheStationsAfterItMerged)
{
    dir.write("log.txt", lines({a}));
    const QString st1 = station("st1", {b});
    stationList({QString(4 * 1024 * 1024, u'x'), st1});
    LogSortRun().run();
    EXPECT_EQ(dir.read("log.txt"), lines({a, b}));
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({b}));
    EXPECT_TRUE(shown.shown.empty()) << shownTexts().join('|').left(200).toStdString();
}

TEST_F(LogSortRunTest, PassesOverUnreachableStationsAndThoseWithoutALog)
{
    dir.write("log.txt", lines({a}));
    const QString empty = station("empty");
    const QString noLog = station("nolog", {"other file"}, "Names.txt");
    const QString missing = dir.file("missing");
    stationList({empty, noLog, missing});
    LogSortRun().run();
    const QString tail = " can not be accessed for logsort.  Please check the network connections";
    EXPECT_EQ(shownTexts(), (QStringList{empty + tail, missing + tail}));
    EXPECT_EQ(dir.read("log.txt"), lines({a}));
    EXPECT_FALSE(exists("nolog/LogHist.txt"));
}

// One entry names the program directory itself. Another names st1 a second time through "/..". The
// first st1 merge fails because a directory sits where LogHist.txt would go, so the station's log
// is still there when the repeated entry is met, and it is skipped and reported rather than
// merged.
TEST_F(LogSortRunTest, SkipsTheCollectedLogAndAStationListedAgain)
{
    dir.write("log.txt", lines({a}));
    // The path's last character is dropped, so the listed folder carries no trailing separator,
    // and the message still recognises it as the collected log's folder.
    const QString own = dir.path().chopped(1);
    const QString st1 = station("st1", {b});
    // The history cannot be written, so the first merge fails and the station's log stays to be met again.
    QDir(dir.path()).mkpath("st1/LogHist.txt");
    stationList({own, st1, st1 + "/../st1"});
    LogSortRun().run();
    EXPECT_EQ(shownTexts(), (QStringList{own + "/Log.txt is the collected log and is not merged by logsort",
                                         st1 + "/Log.txt could not be merged by logsort and was kept",
                                         st1 + "/../st1/Log.txt is listed again and was skipped by logsort"}));
    EXPECT_EQ(dir.read("log.txt"), lines({a}));
    EXPECT_FALSE(exists("LogHist.txt"));
}

// A fresh ScratchDir per case. A directory made where a step writes its file makes that step fail.
// Either way the collected log and the station log end as they began, no piece is left, and
// exactly one message names the kept log.
TEST(LogSortFailure, AFailedStepKeepsTheStationLogAndTheCollectedLog)
{
    const struct {
        const char* name;
        const char* blocked; // a folder where the step writes its file
    } cases[] = {
        {"copy to log1.txt fails", "log1.txt"},
        {"history append fails", "st1/LogHist.txt"},
    };
    for (const auto& fail : cases) {
        ScratchDir dir;
        FakeMessages shown;
        dir.write("log.txt", lines({a, c}));
        QDir(dir.path()).mkpath("st1");
        dir.write("st1/Log.txt", lines({b}));
        QDir(dir.path()).mkpath(fail.blocked);
        dir.write("NetList.txt", crlf({dir.file("st1")}));
        LogSortRun().run();

        EXPECT_EQ(dir.read("log.txt"), lines({a, c})) << fail.name;
        EXPECT_EQ(dir.read("st1/Log.txt"), lines({b})) << fail.name;
        EXPECT_EQ(QDir(dir.file("st1")).entryList({"LogSort-*"}, QDir::Files), QStringList()) << fail.name;
        ASSERT_EQ(shown.shown.size(), 1u) << fail.name;
        EXPECT_EQ(shown.shown[0].text, dir.file("st1/Log.txt") + " could not be merged by logsort and was kept");
    }
}

// log.txt is a symbolic link. The merge writes through it into shared/real.txt and leaves the link
// in place. log1.txt and logbak1.txt must be copies of the content before the run, not names for
// the target that the merge then changes.
TEST_F(LogSortRunTest, ACollectedLogThatIsASymbolicLinkLeavesLogOneAndTheBackupAsTheLogWas)
{
    QDir(dir.path()).mkpath("shared");
    dir.write("shared/real.txt", lines({a, c}));
    ASSERT_TRUE(QFile::link(dir.file("shared/real.txt"), dir.file("log.txt")));
    stationList({station("st1", {b})});
    LogSortRun().run();
    EXPECT_TRUE(QFileInfo(dir.file("log.txt")).isSymLink());
    EXPECT_EQ(dir.read("shared/real.txt"), lines({a, b, c}));
    EXPECT_EQ(dir.read("log1.txt"), lines({a, c}));
    EXPECT_EQ(dir.read("logbak1.txt"), lines({a, c}));
    EXPECT_TRUE(shown.shown.empty()) << shownTexts().join('|').toStdString();
}

// The loop reuses the fixture's dir, so each case rewrites its inputs and clears what it left at
// the end.
TEST_F(LogSortRunTest, AFailedMergeLeavesTheHistoryAsItWas)
{
    // The history is written while the merge runs; whichever ends first, a failed merge takes it back.
    const struct {
        const char* name;
        bool blockLogOne;
        bool pieceVanishes;
    } cases[] = {
        {"log1.txt cannot be made", true, false},
        {"the station's piece vanishes as the merge opens it", false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        dir.write("log.txt", lines({a, c}));
        QFile::remove(dir.file("log1.txt"));
        if (k.blockLogOne)
            QDir(dir.path()).mkpath("log1.txt");
        stationList({station("st1", {b})});
        dir.write("st1/LogHist.txt", lines({"earlier history"}));
        LogSortView view;
        // Deleting every piece in st1 as the merge begins makes the merge fail after the station's
        // log has already been taken.
        view.showCounts = [&](const QString& c1, const QString&, const QString&) {
            if (c1 == "Processing..." && k.pieceVanishes) {
                for (const QString& taken : leftovers("st1"))
                    QFile::remove(dir.file("st1/" + taken));
            }
        };
        LogSortRun(view).run();
        EXPECT_EQ(dir.read("log.txt"), lines({a, c}));
        EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({"earlier history"}));
        // A failed run may leave log1.txt as a directory or leave st1/Log.txt behind. Both are
        // cleared so that the next case starts from the same state.
        QDir(dir.file("log1.txt")).removeRecursively();
        QFile::remove(dir.file("st1/Log.txt"));
        shown.shown.clear();
    }
}

TEST_F(LogSortRunTest, LogOneKeepsTheCollectedLogBeforeTheMergeWhateverIsAppendedLater)
{
    // "log1.txt" may be a second name of the collected log's file; no later write to "log.txt" may reach it.
    const struct {
        const char* name;
        bool refuseLinks;
        bool mergeFails;
    } cases[] = {
        {"merged, with hard links", false, false},
        {"merged, on a file system without them", true, false},
        {"the merge failed after log1.txt was made", false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // FaultyFileSystem stays active for this case only. With refuseLinks set, hard-link
        // creation is refused, so log1.txt has to be made some other way. Its calls list records
        // which operations the run attempted.
        FaultyFileSystem fs;
        fs.refuseLinks = k.refuseLinks;
        dir.write("log.txt", lines({a, k.mergeFails ? z : c}));
        QFile::remove(dir.file("log1.txt"));
        QFile::remove(dir.file("st1/LogHist.txt"));
        stationList({station("st1", {b})});
        LogSortView view;
        QString piece;
        view.showCounts = [&](const QString& c1, const QString&, const QString&) {
            // The station's piece vanishes as the merge opens it, so that the merge fails.
            if (c1 == "Processing..." && k.mergeFails) {
                // By "Processing..." the station's log has become a single piece. Its path is kept
                // so the message can be checked against it.
                const QStringList taken = leftovers("st1");
                ASSERT_EQ(taken.size(), 1);
                piece = dir.file("st1/" + taken[0]);
                QFile::remove(piece);
            }
        };
        LogSortRun(view).run();
        // If the merge failed, log.txt must still hold exactly what it held before, and log1.txt
        // must equal that too.
        const QByteArray before = k.mergeFails ? lines({a, z}) : lines({a, c});
        EXPECT_EQ(dir.read("log1.txt"), before);
        EXPECT_EQ(dir.read("log.txt"), k.mergeFails ? before : lines({a, b, c}));
        // A hard link is attempted every time unless the file system refuses it.
        EXPECT_EQ(fs.calls.contains("link"), !k.refuseLinks);

        // An append to log.txt after the run must not show up in log1.txt. It would if the two
        // names shared one file.
        ASSERT_TRUE(appendToFile(dir.file("log.txt"), "appended later\r\n"));
        EXPECT_EQ(dir.read("log1.txt"), before);
        if (!piece.isEmpty()) {
            // When the merge fails, the message names the piece that keeps the station's lines.
            EXPECT_EQ(shownTexts(), QStringList{dir.file("st1/Log.txt") +
                                                " could not be merged by logsort; its lines are kept in " + piece});
        }
        shown.shown.clear();
    }
}

TEST_F(LogSortRunTest, BackupsKeepTheLogsBeforeTheRunWhateverIsAppendedLater)
{
    // A backup may be a second name of the file it was made from; no later write to "log.txt" may reach one.
    const struct {
        const char* name;
        bool refuseLinks;
        bool merges;
    } cases[] = {
        {"merged, with hard links", false, true},
        {"merged, on a file system without them", true, true},
        {"nothing merged", false, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FaultyFileSystem fs;
        fs.refuseLinks = k.refuseLinks;
        QFile::remove(dir.file("logbak2.txt"));
        dir.write("logbak1.txt", lines({"previous run"}));
        dir.write("log.txt", lines({a}));
        const QString st1 = station("st1");
        const auto runWith = [&](const QByteArray& line) {
            if (k.merges)
                dir.write("st1/Log.txt", lines({line}));
            // Listing a missing folder gives a run that makes its backups but merges nothing. The
            // message it shows is cleared at the end of the case.
            stationList({k.merges ? st1 : dir.file("missing")});
            LogSortRun().run();
        };

        runWith(b);
        const QByteArray afterFirst = k.merges ? lines({a, b}) : lines({a});
        EXPECT_EQ(dir.read("log.txt"), afterFirst);
        ASSERT_TRUE(appendToFile(dir.file("log.txt"), "appended later\r\n"));
        // logbak1.txt keeps log.txt as it was at the start of the run, and logbak2.txt keeps the
        // previous logbak1.txt. Neither may pick up the later append.
        EXPECT_EQ(dir.read("logbak1.txt"), lines({a}));
        EXPECT_EQ(dir.read("logbak2.txt"), lines({"previous run"}));

        // The next run moves the backup on; neither backup follows the collected log afterwards.
        runWith(c);
        ASSERT_TRUE(appendToFile(dir.file("log.txt"), "appended after the second run\r\n"));
        // The second run rotates the backups: logbak1.txt becomes the log at the start of that
        // run, append included, and logbak2.txt becomes the first run's logbak1.txt.
        EXPECT_EQ(dir.read("logbak1.txt"), afterFirst + "appended later\r\n");
        EXPECT_EQ(dir.read("logbak2.txt"), lines({a}));
        shown.shown.clear();
    }
}

TEST_F(LogSortRunTest, AFailureAfterTheStationAppendedPutsItsLinesAheadOfTheNewOnes)
{
    dir.write("log.txt", lines({a}));
    const QString st1 = station("st1", {b});
    // The history cannot take the station's lines, which the merge has read by then.
    FaultyFileSystem fs;
    // The history file is capped, so writing b into it fails after the merge has read b.
    fs.limitedFile = dir.file("st1/LogHist.txt");
    stationList({st1});
    LogSortView view;
    // The station writes n after its log has been taken and before the failure.
    view.showCounts = [&](const QString& c1, const QString&, const QString&) {
        if (c1 == "Processing..." && !exists("st1/Log.txt"))
            dir.write("st1/Log.txt", lines({n}));
    };
    LogSortRun(view).run();
    // The taken line b goes back ahead of the new n in the station's log. log.txt is left
    // unchanged, no history is created and no piece remains.
    EXPECT_EQ(dir.read("st1/Log.txt"), lines({b, n}));
    EXPECT_EQ(dir.read("log.txt"), lines({a}));
    EXPECT_FALSE(exists("st1/LogHist.txt"));
    EXPECT_TRUE(leftovers("st1").isEmpty());
}

// Each case leaves a piece holding {b, d} and a state in which an earlier sort could have stopped.
// The outcome must be the same every time: b and d appear once in log.txt, merged ahead of the
// station's new n, and the history ends as earlier + b, d, n. That holds even when the history
// already holds b and d, or holds b and only the first 30 bytes of d.
TEST_F(LogSortRunTest, PiecesThatAnInterruptedSortLeftAreMergedFirstAndOnce)
{
    const QByteArray d = rec("Dunn, Ed", "01-02-2006", "10:00:00");
    const QByteArray earlier = lines({"earlier history"});
    const struct {
        const char* name;
        QList<QByteArray> collectedBefore;
        QByteArray historyBefore;
        bool withCollected;
    } cases[] = {
        {"stopped before the merge", {a, c}, earlier, true},
        {"stopped after the merge, before the history", {a, b, d, c}, earlier, true},
        {"stopped inside a line of the history", {a, b, d, c}, earlier + lines({b}) + d.left(30), true},
        {"stopped before the piece was deleted", {a, b, d, c}, earlier + lines({b, d}), true},
        {"stopped before there was a collected log", {}, earlier, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QFile::remove(dir.file("log.txt"));
        QFile::remove(dir.file("log1.txt"));
        if (k.withCollected)
            dir.write("log.txt", lines(k.collectedBefore));
        const QString st1 = station("st1", {n});
        // The name follows the pattern the sort uses for its own pieces, unlike
        // "LogSort-notours.tmp" in the next test.
        dir.write("st1/LogSort-0badcafe.tmp", lines({b, d}));
        dir.write("st1/LogHist.txt", k.historyBefore);
        stationList({st1});
        LogSortRun().run();
        EXPECT_EQ(dir.read("log.txt"), k.withCollected ? lines({a, b, d, c, n}) : lines({b, d, n}));
        EXPECT_EQ(dir.read("st1/LogHist.txt"), earlier + lines({b, d, n}));
        EXPECT_EQ(QDir(st1).entryList(QDir::Files), QStringList{"LogHist.txt"});
        EXPECT_TRUE(shown.shown.empty()) << shownTexts().join('|').toStdString();
    }
}

TEST_F(LogSortRunTest, PiecesOfSeveralInterruptedSortsGoInTheOrderTheyWereLeft)
{
    dir.write("log.txt", lines({a}));
    const QString st1 = station("st1");
    dir.write("st1/LogSort-00000002.tmp", lines({c}));
    dir.write("st1/LogSort-00000001.tmp", lines({b}));
    // 00000002 gets a modification time 60 s in the past, so it counts as the older piece and goes
    // into the history first, which gives {c, b}, while log.txt stays sorted as {a, b, c}.
    QFile older(dir.file("st1/LogSort-00000002.tmp"));
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    older.close();
    // Not a piece of the sort's own naming: left alone.
    dir.write("st1/LogSort-notours.tmp", lines({z}));
    stationList({st1});
    LogSortRun().run();
    EXPECT_EQ(dir.read("log.txt"), lines({a, b, c}));
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({c, b}));
    EXPECT_EQ(QDir(st1).entryList(QDir::Files), (QStringList{"LogHist.txt", "LogSort-notours.tmp"}));
}

TEST_F(LogSortRunTest, LinesWrittenThroughAHandleOpenedBeforeTheLogWasTakenAreMerged)
{
    // A slow share: the station opened its log before the sort moved it aside, and writes only after the sort has
    // read it; the line lands in the piece.
    dir.write("log.txt", lines({a, c}));
    stationList({station("st1", {b})});
    QFile late;
    bool wrote = false;
    LogSortView view;
    // On "Processing..." the test opens the single piece for append, as a station that opened its
    // log before it was moved aside would have. On the next call with other, non-empty text it
    // writes n through that handle and closes it.
    view.showCounts = [&](const QString& c1, const QString&, const QString&) {
        if (c1 == "Processing..." && !late.isOpen() && !wrote) {
            const QStringList taken = leftovers("st1");
            ASSERT_EQ(taken.size(), 1);
            late.setFileName(dir.file("st1/" + taken[0]));
            ASSERT_TRUE(late.open(QIODevice::WriteOnly | QIODevice::Append));
        } else if (c1 != "Processing..." && !c1.isEmpty() && late.isOpen()) {
            late.write(lines({n}));
            late.close();
            wrote = true;
        }
    };
    LogSortRun(view).run();
    ASSERT_TRUE(wrote);
    // n, written into the piece after the sort first read it, still reaches log.txt and the
    // history, and the piece is removed afterwards.
    EXPECT_EQ(dir.read("log.txt"), lines({a, b, c, n}));
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({b, n}));
    EXPECT_EQ(QDir(dir.file("st1")).entryList(QDir::Files), QStringList{"LogHist.txt"});
}

TEST_F(LogSortRunTest, AHistoryEndingInsideALineGetsTheNextLinesOnLinesOfTheirOwn)
{
    // The history ends 50 bytes into record a, with no line end.
    const QByteArray cut = lines({"earlier history"}) + a.left(50);
    const struct {
        const char* name;
        bool withCollected;
    } cases[] = {{"merged", true}, {"the first station's log becomes the collected log", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        QFile::remove(dir.file("log.txt"));
        if (k.withCollected)
            dir.write("log.txt", lines({a}));
        stationList({station("st1", {b, c})});
        dir.write("st1/LogHist.txt", cut);
        LogSortRun().run();
        // A CRLF is added before the new lines, both when merging and when the first station's log
        // becomes the collected log.
        EXPECT_EQ(dir.read("st1/LogHist.txt"), cut + "\r\n" + lines({b, c}));
    }
}

TEST_F(LogSortRunTest, OwnTestsWaitInTheSpoolWhileTheSortRuns)
{
    // The program directory points at dir, and LogPath names LOG.TXT, which must still match
    // log.txt.
    program().settings.ProgramDir = dir.path();
    program().settings.LogPath = dir.file("LOG.TXT"); // the collected log, matched without regard to case
    TestReading comFail;
    comFail.ReadingError = -1;
    Clock::setFixed(QDateTime(QDate(2006, 1, 5), QTime(7, 0, 0)));
    EmployeeRecord person;
    person.FullName = "Pellwick, Arlo";
    person.EmployeeID = "12-345";
    // The test's own record, formatted at the fixed clock time with ReadingError -1, is the line
    // expected to land in log.txt.
    const QByteArray own = formatLogRecord(person.FullName, person.EmployeeID, Clock::now(), comFail).toLatin1();

    dir.write("log.txt", lines({a}));
    stationList({station("st1", {b})});
    bool written = false;
    LogSortView view;
    // While the merge is running, writing the test's own record returns Waiting and does not touch
    // log.txt.
    view.showCounts = [&](const QString& c1, const QString&, const QString&) {
        if (c1 == "Processing..." && !written) {
            written = true;
            keepLogRecord(person, comFail, Clock::now());
            EXPECT_EQ(WriteLogRecord(), LogWrite::Waiting);
        }
    };
    LogSortRun(view).run();
    EXPECT_TRUE(written);
    // After the run the waiting record is in log.txt after the merged lines, and the spool file is
    // left empty.
    EXPECT_EQ(dir.read("log.txt"), lines({a, b, own}));
    EXPECT_EQ(dir.read(kLogSpoolFileName), QByteArray());
    EXPECT_TRUE(shown.shown.empty());
}

// Timer1 starts the run and the dialog closes itself with Accepted. The labels show the file names
// and the counts 2, 2 and 3: two collected lines, two station lines and three written, because the
// duplicate c is dropped, which is also why DuplicateLab is visible. Command1 is disabled
// afterwards and no Done.txt is written.
TEST_F(LogSortRunTest, WindowRunsAfterItsTimerAndClosesItself)
{
    dir.write("log.txt", lines({a, c}));
    stationList({station("st1", {b, c})});
    LogSortForm w;
    w.Timer1->start();
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_EQ(w.windowTitle(), "Log Sort");
    EXPECT_EQ(w.Label4->text(), "log1.txt");
    EXPECT_EQ(w.Label5->text(), dir.file("st1/Log.txt"));
    EXPECT_EQ(w.Label6->text(), "log.txt");
    EXPECT_EQ(QStringList({w.Label11->text(), w.Label12->text(), w.Label13->text()}), QStringList({"2", "2", "3"}));
    EXPECT_FALSE(w.DuplicateLab->isHidden());
    EXPECT_FALSE(w.Command1->isEnabled());
    EXPECT_EQ(dir.read("log.txt"), lines({a, b, c}));
    EXPECT_FALSE(exists("Done.txt"));
}

TEST_F(LogSortRunTest, OkBeforeTheRunWritesTheMarkerAndMergesNothing)
{
    dir.write("log.txt", lines({a}));
    stationList({station("st1", {b})});
    LogSortForm w;
    w.Timer1->start();
    // Command1 is clicked as soon as the event loop runs, before the timer's run has merged
    // anything.
    QTimer::singleShot(0, w.Command1, &QPushButton::click);
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    // Clicking OK first writes Done.txt, leaves the station's log in place and makes no backup.
    EXPECT_EQ(dir.read("Done.txt"), QByteArray("Done \r\n\r\n"));
    EXPECT_EQ(dir.read("st1/Log.txt"), lines({b}));
    EXPECT_FALSE(exists("logbak1.txt"));
}

/** Starts the sort again from inside a running one, as the scheduler's tick could. */
class RestartingMessages final : public Messages {
public:
    // Installs itself as the message handler for its lifetime and removes itself when destroyed.
    RestartingMessages() { setMessages(this); }
    ~RestartingMessages() override { setMessages(nullptr); }
    // Each timed message calls ShowLogSortWindow from inside the running sort and records whether
    // the form still reported itself running at that moment.
    void showTimedMessage(const QString&, int) override
    {
        ++shown;
        runningWhenShown = LogSortForm::running();
        ShowLogSortWindow();
    }
    void warningBox(const QString&) override {}
    int shown = 0;
    bool runningWhenShown = false;
};

TEST(LogSortWindow, AStartDuringARunDoesNotNestInIt)
{
    ScratchDir dir;
    RestartingMessages restart;
    ShowLogSortWindow(); // no station list: the four drive folders are reported
    // Only the four drive messages of the outer run are shown, so none of the nested calls started
    // a sort of its own. After the run the form no longer reports itself running.
    EXPECT_EQ(restart.shown, 4);
    EXPECT_TRUE(restart.runningWhenShown);
    EXPECT_FALSE(LogSortForm::running());
}

} // namespace

namespace {

/** How often each of a writer's lines `tag 00000`.. `tag <count - 1>` stands in `bytes`: the ones not there once. */
QStringList notOnce(const QByteArray& bytes, const QByteArray& tag, int count)
{
    QHash<QByteArray, int> seen;
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith(tag + ' '))
            ++seen[line.trimmed()];
    QStringList wrong;
    for (int i = 0; i < count; ++i) {
        const QByteArray line = tag + ' ' + QByteArray::number(i).rightJustified(5, '0');
        if (seen.value(line) != 1)
            wrong << QString::fromLatin1(line) + " x" + QString::number(seen.value(line));
    }
    return wrong;
}

} // namespace

// Another station appends to the collected log (its log folder is this one) while the sorts replace it.
TEST_F(LogSortRunTest, AnotherStationAppendingToTheCollectedLogLosesNoLineAndDoublesNone)
{
    // These runs really wait between retries, with the retry-wait scale set by setRetryWaitScale.
    // The lock tests use 0.1.
    setRetryWaitScale(1.0);
    dir.write("log.txt", lines({a}));
    const QString st1 = station("st1");
    stationList({st1});
    QList<QByteArray> stationLines;
    int written = 0;
    {
        // Another process keeps appending "other" lines to log.txt until stop(), which returns how
        // many it wrote.
        AppendingProcess other(dir.file("log.txt"), "other");
        for (int run = 0; run < 8; ++run) {
            const QByteArray line = rec("Cole, Di", "01-02-2006", QByteArray::number(100000 + run).constData());
            stationLines << line;
            dir.write("st1/Log.txt", lines({line}));
            // The other station's lines come in between the sorts too, however loaded the machine.
            const qsizetype before = dir.read("log.txt").count("other ");
            QElapsedTimer waited;
            waited.start();
            while (dir.read("log.txt").count("other ") < before + 3 && waited.elapsed() < 10000)
                ::usleep(2000);
            LogSortRun().run();
        }
        written = other.stop();
    }
    // More than 20 lines must have been appended for the overlap to have been exercised.
    ASSERT_GT(written, 20);
    const QByteArray log = dir.read("log.txt");
    // Each appended line must appear exactly once in the final log, and each station line too.
    EXPECT_EQ(notOnce(log, "other", written), QStringList());
    for (const QByteArray& line : stationLines)
        EXPECT_EQ(log.count(line), 1) << line.constData();
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines(stationLines));
    EXPECT_TRUE(shown.shown.empty()) << shownTexts().join('|').toStdString();
}

// A station on a slow share: 30 ms between its log's open and its write, while the sorts take its log.
TEST_F(LogSortRunTest, AStationAppendingSlowlyToItsLogWhileItIsTakenLosesNoLine)
{
    setRetryWaitScale(1.0);
    dir.write("log.txt", lines({a}));
    const QString st1 = station("st1");
    stationList({st1});
    int written = 0;
    {
        // The slow writer appends "slow" lines to the station's log, waiting 30 ms between opening
        // the file and writing.
        AppendingProcess slow(dir.file("st1/Log.txt"), "slow", 30);
        for (int run = 0; run < 12; ++run) {
            ::usleep(40000);
            LogSortRun().run();
        }
        written = slow.stop();
    }
    // One last run after the writer stops takes the lines written since the previous run.
    LogSortRun().run();
    ASSERT_GT(written, 10);
    EXPECT_EQ(notOnce(dir.read("log.txt"), "slow", written), QStringList());
    EXPECT_EQ(notOnce(dir.read("st1/LogHist.txt"), "slow", written), QStringList());
    EXPECT_TRUE(leftovers("st1").isEmpty());
}

TEST_F(LogSortRunTest, AStationLogLockedElsewhereIsPassedOverAndKept)
{
    setRetryWaitScale(0.1);
    dir.write("log.txt", lines({a}));
    const QString st1 = station("st1", {b});
    stationList({st1});
    {
        // Another process holds a lock on the station's log for the duration of the run.
        LockHoldingProcess other(dir.file("st1/Log.txt"));
        ASSERT_TRUE(other.held());
        LogSortRun().run();
    }
    // The locked log is reported as in use and kept as it was. Nothing is merged and no piece is
    // left.
    EXPECT_EQ(shownTexts(), QStringList{st1 + "/Log.txt is in use and was not merged by logsort"});
    EXPECT_EQ(dir.read("st1/Log.txt"), lines({b}));
    EXPECT_EQ(dir.read("log.txt"), lines({a}));
    EXPECT_FALSE(exists("st1/LogHist.txt"));
    EXPECT_TRUE(leftovers("st1").isEmpty());
}

// The collected log locked by another station when the merge would replace it: nothing is replaced, and what was
// taken from the station waits beside its log for the next sort.
TEST_F(LogSortRunTest, ACollectedLogLockedElsewhereKeepsWhatWasTakenForTheNextSort)
{
    setRetryWaitScale(0.1);
    dir.write("log.txt", lines({a}));
    const QString st1 = station("st1", {b});
    dir.write("st1/LogHist.txt", lines({"earlier history"}));
    stationList({st1});
    {
        // With log.txt locked, the merge cannot replace it.
        LockHoldingProcess other(dir.file("log.txt"));
        ASSERT_TRUE(other.held());
        LogSortRun().run();
    }
    EXPECT_EQ(shownTexts(), QStringList{st1 + "/Log.txt is in use and was not merged by logsort"});
    EXPECT_EQ(dir.read("log.txt"), lines({a}));
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({"earlier history"}));
    // The station's lines wait in one piece, and the station's log itself is gone.
    EXPECT_EQ(leftovers("st1").size(), 1);
    EXPECT_FALSE(exists("st1/Log.txt"));

    shown.shown.clear();
    // Once the lock is released, the next run merges the piece, appends b to the history and
    // leaves no piece.
    LogSortRun().run();
    EXPECT_EQ(dir.read("log.txt"), lines({a, b}));
    EXPECT_EQ(dir.read("st1/LogHist.txt"), lines({"earlier history", b}));
    EXPECT_TRUE(leftovers("st1").isEmpty());
    EXPECT_TRUE(shown.shown.empty()) << shownTexts().join('|').toStdString();
}

// ---- review: the collected log the merge replaces is not the one it merged -----------------------------------

// A station whose log is the collected log resets it (moves it aside and deletes it after its backup) while the
// merge runs, and then appends a new test to the new collected log. The replacement must keep that line; it also
// must not bring back the lines the reset took away.
TEST_F(LogSortRunTest, ACollectedLogResetDuringTheMergeKeepsTheNewLog)
{
    dir.write("log.txt", lines({a, c}));
    const QString st1 = station("st1", {b});
    stationList({st1});
    const QByteArray fresh = rec("Nye, Oz", "01-04-2006", "08:00:00");
    bool done = false;
    LogSortView view;
    // This runs only once, at the first "Processing...". It renames log.txt away, deletes it under
    // that name with rename and unlink, and then appends fresh to a new log.txt.
    view.showCounts = [&](const QString& c1, const QString&, const QString&) {
        if (c1 != "Processing..." || done)
            return;
        done = true;
        ASSERT_EQ(::rename(QFile::encodeName(dir.file("log.txt")).constData(),
                           QFile::encodeName(dir.file("log.txt.reset-0000abcd")).constData()),
                  0);
        ASSERT_EQ(::unlink(QFile::encodeName(dir.file("log.txt.reset-0000abcd")).constData()), 0);
        ASSERT_TRUE(appendToFile(dir.file("log.txt"), fresh));
    };
    LogSortRun(view).run();
    ASSERT_TRUE(done);
    const QByteArray log = dir.read("log.txt");
    // The replaced log must keep fresh exactly once.
    EXPECT_EQ(log.count(fresh), 1) << log.toStdString();
    QByteArray stationSide = exists("st1/Log.txt") ? dir.read("st1/Log.txt") : QByteArray();
    for (const QString& piece : leftovers("st1"))
        stationSide += dir.read("st1/" + piece);
    // b must be kept exactly once, either in the collected log or in the station's log and pieces
    // together.
    EXPECT_EQ(log.count(b) + stationSide.count(b), 1) << log.toStdString();
}

// The merge of two files into a third (replaced whole): the third's old bytes beyond the first input's size are no
// "growth" of it.
TEST_F(LogSortRunTest, MergingTwoFilesIntoAThirdReplacesItWhole)
{
    dir.write("in1.txt", lines({a}));
    dir.write("in2.txt", lines({b}));
    dir.write("out.txt", lines({z, n, c}));
    // out.txt starts longer than the two inputs combined, and after the merge it must hold exactly
    // a then b, with none of its old lines left.
    EXPECT_TRUE(LogSortRun().mergeLogFiles(dir.file("in1.txt"), dir.file("in2.txt"), dir.file("out.txt")));
    EXPECT_EQ(dir.read("out.txt"), lines({a, b}));
}
