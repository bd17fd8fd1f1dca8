#include "setup/LogPieces.h"

#include "support/FaultyFileSystem.h"
#include "support/TestSupport.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString canonical(const ScratchDir& dir, const QString& name)
{
    return QFileInfo(dir.file(name)).canonicalFilePath();
}

} // namespace

// How much of a piece the history already ends with: a file that cannot be read tells nothing, so the whole piece
// goes to the history again.
TEST(LogPieces, TheHistoryHoldsNoneOfAPieceWhenEitherCannotBeRead)
{
    ScratchDir dir;
    dir.write("LogSort-0badcafe.tmp", "one\r\ntwo\r\nthree\r\n");
    dir.write("LogHist.txt", "earlier\r\none\r\ntwo\r\n");
    const struct {
        const char* unreadable;
        qint64 holds;
    } cases[] = {{nullptr, 10}, {"LogSort-0badcafe.tmp", 0}, {"LogHist.txt", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unreadable ? c.unreadable : "both readable");
        FaultyFileSystem fs;
        if (c.unreadable)
            fs.unreadable = {canonical(dir, c.unreadable)};
        EXPECT_EQ(logsort::historyHoldsStartOf(dir.file("LogHist.txt"), dir.file("LogSort-0badcafe.tmp")), c.holds);
        EXPECT_GE(fs.reads, 1);
    }
}

// The lines of a piece go back ahead of those the station wrote meanwhile; when the piece or the log cannot be
// read, both stay as they are.
TEST(LogPieces, APieceGoesBackToItsLogOnlyWhenBothCanBeRead)
{
    const struct {
        const char* unreadable;
        bool restored;
    } cases[] = {{nullptr, true}, {"LogSort-0badcafe.tmp", false}, {"Log.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unreadable ? c.unreadable : "both readable");
        ScratchDir dir;
        dir.write("LogSort-0badcafe.tmp", "merged\r\nleft\r\n");
        dir.write("Log.txt", "new\r\n");
        FaultyFileSystem fs;
        if (c.unreadable)
            fs.unreadable = {canonical(dir, c.unreadable)};
        EXPECT_EQ(
            logsort::restoreStationLog(dir.file("Log.txt"), dir.file("Log.txt"), dir.file("LogSort-0badcafe.tmp"), 8),
            c.restored);
        fs.unreadable.clear();
        EXPECT_EQ(dir.read("Log.txt"), c.restored ? "left\r\nnew\r\n" : "new\r\n");
        EXPECT_EQ(QFileInfo::exists(dir.file("LogSort-0badcafe.tmp")), !c.restored);
    }
}

// What stations appended to the collected log beyond what the merge read follows the merged lines; when it cannot
// be read, the collected log is not replaced.
TEST(LogPieces, TheCollectedLogIsReplacedOnlyWithTheGrowthItCouldRead)
{
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "its growth cannot be read");
        ScratchDir dir;
        dir.write("log.txt", "read by the merge\r\nappended meanwhile\r\n");
        FaultyFileSystem fs;
        if (!readable)
            fs.unreadable = {canonical(dir, "log.txt")};
        AtomicFile out(dir.file("log.txt"));
        ASSERT_TRUE(out.open());
        ASSERT_TRUE(out.write("merged\r\n"));
        EXPECT_EQ(logsort::replaceLog(out, dir.file("log.txt"), 19),
                  readable ? logsort::Replaced::Done : logsort::Replaced::Failed);
        out.cancel();
        EXPECT_EQ(dir.read("log.txt"),
                  readable ? "merged\r\nappended meanwhile\r\n" : "read by the merge\r\nappended meanwhile\r\n");
    }
}
