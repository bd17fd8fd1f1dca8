/*
 * Tests the durable file operations built on the replaceable FileSystem layer. These are appends
 * of whole lines under a lock, and atomic rewrites through a hidden temporary beside the target.
 * They also cover in-place rewrites that keep the old bytes in a separate folder for recovery,
 * atomic copies and second names, and the start-up sweep of leftover temporaries. FaultyFileSystem
 * limits disk room, fails reads, refuses new files, records calls and can play a killed process.
 * MovingFileSystem and SweepingFileSystem take over the layer while they live, to stage a move
 * between open and lock, stale stats, or a sweep from another process. Helper processes and fork
 * let a second process hold locks or sweep.
 */
#include "platform/FileSystem.h"
#include "platform/Retry.h"
#include "platform/TextFile.h"
#include "support/FaultyFileSystem.h"
#include "support/SecondProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList filesIn(const QString& folder)
{
    // Lists plain and hidden files sorted by name, so a leftover temporary whose name starts with
    // a dot is seen too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(FileAppend, CutShortWriteLeavesEveryLineWhole)
{
    struct Case {
        const char* name;
        qint64 room;
        bool refuseCut;
        QByteArray afterFailure;
    } cases[] = {
        {"cut back to the old size", 3, false, "one\r\n"},
        {"no room at all", 0, false, "one\r\n"},
        {"the cut piece cannot be taken back", 3, true, "one\r\ntwo"},
    };
    // Each case has room for only part of the line. With room 3 the piece written is "two", and
    // when cutting it back is refused, that piece stays in the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("LOG.TXT", "one\r\n");
        {
            FaultyFileSystem fs;
            fs.diskRoom = c.room;
            fs.refuseCut = c.refuseCut;
            // The faulty layer lives only in this block, so the next append runs on the real file
            // system.
            EXPECT_FALSE(appendToFile(dir.file("LOG.TXT"), "two and more\r\n"));
        }
        EXPECT_EQ(dir.read("LOG.TXT"), c.afterFailure);
        // The next line starts on a line of its own whatever was left.
        ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), "three\r\n"));
        // After a refused cut the file ends in "two", so the append must end that line first for
        // "three" to be the last line.
        EXPECT_EQ(splitTextLines(dir.read("LOG.TXT")).last(), "three");
        EXPECT_TRUE(dir.read("LOG.TXT").startsWith("one\r\n"));
    }
}

// Whether the file ends inside a line is read through the layer; when that read fails, the line still goes in.
TEST(FileAppend, ALineCutShortBeforeIsEndedFirstAndAnUnreadableEndTakesTheLineAsItIs)
{
    ScratchDir dir;
    for (const bool readable : {true, false}) {
        dir.write("LOG.TXT", "one\r\ntw");
        FaultyFileSystem fs;
        if (!readable)
            fs.unreadable = {QFileInfo(dir.file("LOG.TXT")).canonicalFilePath()};
        ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), "three\r\n"));
        EXPECT_EQ(dir.read("LOG.TXT"), readable ? "one\r\ntw\r\nthree\r\n" : "one\r\ntwthree\r\n");
        // Exactly one read goes through the layer in each case.
        EXPECT_EQ(fs.reads, 1);
    }
}

TEST(FileAppend, EachLineIsSyncedAndANewFileItsFolder)
{
    ScratchDir dir;
    FaultyFileSystem fs;
    ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), "one\r\n"));
    // Creating the file also syncs its folder, so the new entry lasts; the second append adds one
    // more file sync.
    EXPECT_EQ(fs.fileSyncs, 1);
    EXPECT_EQ(fs.folderSyncs, 1);
    ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), "two\r\n"));
    EXPECT_EQ(fs.fileSyncs, 2);
    EXPECT_EQ(dir.read("LOG.TXT"), "one\r\ntwo\r\n");
}

TEST(AtomicWrite, FileIsSyncedRenamedAndTheFolderSyncedAfter)
{
    ScratchDir dir;
    dir.write("KESTROVA.INI", "old\r\n");
    FaultyFileSystem fs;
    ASSERT_TRUE(writeFileAtomically(dir.file("KESTROVA.INI"), "new\r\n"));
    // The temporary's data is synced before the rename and the folder after it, so a crash leaves
    // either the whole old file or the whole new one.
    EXPECT_EQ(fs.calls, (QStringList{"sync file", "rename", "sync folder"}));
    EXPECT_EQ(dir.read("KESTROVA.INI"), "new\r\n");
    // No temporary remains beside the target.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"KESTROVA.INI"});
}

TEST(AtomicWrite, FailedWriteLeavesTheOldFileAndNoTemporary)
{
    ScratchDir dir;
    dir.write("NAMES.TXT", "old records\r\n");
    FaultyFileSystem fs;
    fs.diskRoom = 4;
    // Four bytes of room for a hundred make the temporary's write fail before any rename.
    EXPECT_FALSE(writeFileAtomically(dir.file("NAMES.TXT"), QByteArray(100, 'x')));
    EXPECT_EQ(dir.read("NAMES.TXT"), "old records\r\n");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"NAMES.TXT"});
}

// Each step tells what failed; a writer that hands its chunks on without looking learns the write's failure at the
// commit.
TEST(AtomicWrite, EachStepTellsItsFailureAndTheCommitTellsAFailedWriteAgain)
{
    ScratchDir dir;
    dir.write("NAMES.TXT", "old records\r\n");
    QString error;
    EXPECT_FALSE(writeFileAtomically(dir.file("missing/NAMES.TXT"), "x", &error));
    // The temporary is created beside the target, so a missing folder fails at creation, and the
    // error names the target's path.
    EXPECT_EQ(error, "Cannot create a file beside " + dir.file("missing/NAMES.TXT") + ": No such file or directory");

    FaultyFileSystem fs;
    fs.diskRoom = 4;
    AtomicFile file(dir.file("NAMES.TXT"));
    ASSERT_TRUE(file.open(&error));
    QString written;
    EXPECT_FALSE(file.write(QByteArray(100, 'x'), &written));
    // The message names the hidden temporary beside the target and ends in the system's error
    // text.
    EXPECT_TRUE(written.startsWith("Cannot write " + dir.path() + ".NAMES.TXT.esdlog-")) << written.toStdString();
    EXPECT_TRUE(written.endsWith(": No space left on device")) << written.toStdString();
    // After a failed write the file stays failed, and each further write returns the same message.
    EXPECT_FALSE(file.write("more", &error));
    EXPECT_EQ(error, written);
    error.clear();
    // commit repeats the write's failure, so a caller that ignored the write results still learns
    // of it, and the old file is kept.
    EXPECT_FALSE(file.commit(nullptr, &error));
    EXPECT_EQ(error, written);
    EXPECT_EQ(dir.read("NAMES.TXT"), "old records\r\n");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"NAMES.TXT"});
}

// A share that lets NAMES.TXT be written but refuses every new file: the write goes in place.
class InPlaceWrite : public ::testing::Test {
protected:
    // The share folder refuses new files, so no temporary can be made there and AtomicFile must
    // write in place; program is the folder that keeps the old bytes meanwhile.
    void SetUp() override
    {
        QDir().mkpath(dir.file("share"));
        QDir().mkpath(dir.file("program"));
        dir.write("share/NAMES.TXT", old);
        fs.refuseNewFilesIn = {dir.file("share/")};
    }
    QString target() const { return dir.file("share/NAMES.TXT"); }
    QString keep() const { return dir.file("program"); }
    // Runs the whole open, write and commit sequence with the given keep folder, and stops at the
    // first step that fails.
    bool write(const QByteArray& bytes, const QString& keepFolder)
    {
        AtomicFile file(target());
        file.setKeepFolder(keepFolder);
        return file.open() && file.write(bytes) && file.commit();
    }

    ScratchDir dir;
    FaultyFileSystem fs;
    // old is 4012 bytes and fresh is 6012 (10 header bytes, the run and CR LF), so fresh grows the
    // file by 2000.
    const QByteArray old = QByteArray("# header\r\n") + QByteArray(4000, 'o') + "\r\n";
    const QByteArray fresh = QByteArray("# header\r\n") + QByteArray(6000, 'n') + "\r\n";
};

TEST_F(InPlaceWrite, GoesInPlaceWithRoomAndLeavesNoCopy)
{
    ASSERT_TRUE(write(fresh, keep()));
    EXPECT_EQ(dir.read("share/NAMES.TXT"), fresh);
    EXPECT_TRUE(filesIn(keep()).isEmpty());
    // Success removes the kept copy, so the next check finds no interrupted write.
    EXPECT_EQ(restoreInterruptedWrite(target(), keep()), InterruptedWrite::None);
}

TEST_F(InPlaceWrite, NotStartedWithoutTheRoomItGrowsBy)
{
    // A reported free space of 1000 is below the 2000 bytes of growth, so the write must be
    // refused before the file is touched.
    fs.reportedFree = 1000; // the file grows by 2000 bytes
    fs.limitedFile = QFileInfo(target()).canonicalFilePath();
    // Any write to the file would fail, so one that started anyway could not go unnoticed.
    fs.limitedSize = 0; // any write to it would fail
    EXPECT_FALSE(write(fresh, keep()));
    EXPECT_EQ(dir.read("share/NAMES.TXT"), old);
    EXPECT_TRUE(filesIn(keep()).isEmpty());
    fs.limitedFile.clear();
    // A smaller file needs no new room.
    EXPECT_TRUE(write(old.first(100), keep()));
}

TEST_F(InPlaceWrite, FailedWritePutsTheOldBytesBack)
{
    for (const QString& keepFolder : {QString(), keep()}) {
        SCOPED_TRACE(keepFolder.toStdString());
        dir.write("share/NAMES.TXT", old);
        fs.limitedFile = QFileInfo(target()).canonicalFilePath();
        // A limit of 5000 lets the 4012 old bytes be written back but not the 6012 new ones, so
        // the failure must end with the old content restored, with or without a keep folder.
        fs.limitedSize = 5000; // the old bytes fit, the new do not
        EXPECT_FALSE(write(fresh, keepFolder));
        EXPECT_EQ(dir.read("share/NAMES.TXT"), old);
        EXPECT_TRUE(filesIn(keep()).isEmpty());
    }
}

TEST_F(InPlaceWrite, RefusedWhenTheOldBytesCannotBeKept)
{
    // When the keep folder refuses new files too, the old bytes have nowhere to go, and the
    // in-place write is refused outright.
    fs.refuseNewFilesIn << keep() + '/';
    EXPECT_FALSE(write(fresh, keep()));
    EXPECT_EQ(dir.read("share/NAMES.TXT"), old);
}

TEST_F(InPlaceWrite, NotStartedWhenTheOldBytesCannotBeRead)
{
    fs.unreadable = {QFileInfo(target()).canonicalFilePath()};
    AtomicFile file(target());
    file.setKeepFolder(keep());
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(fresh));
    QString error;
    EXPECT_FALSE(file.commit(nullptr, &error));
    // The old bytes are read before anything is overwritten, so a failed read stops the commit
    // with that read's error and leaves the file unchanged.
    EXPECT_EQ(error, "Cannot read " + target() + ": Input/output error");
    EXPECT_EQ(dir.read("share/NAMES.TXT"), old);
    EXPECT_TRUE(filesIn(keep()).isEmpty());
}

TEST_F(InPlaceWrite, KilledHalfWayIsPutBackAtTheNextCheck)
{
    // The writer is killed once that many bytes have reached the file. At 0 the file is still old.
    // At 100 it is half new, and the next check restores the old bytes. At 6012, the full new
    // length, the check keeps the new file.
    struct Case {
        const char* name;
        qint64 writtenBeforeTheKill;
        InterruptedWrite found;
    } cases[] = {
        {"killed before the new bytes", 0, InterruptedWrite::None},
        {"killed in the middle of the new bytes", 100, InterruptedWrite::Restored},
        {"killed after the whole write", 6012, InterruptedWrite::Completed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write("share/NAMES.TXT", old);
        fs.limitedFile = QFileInfo(target()).canonicalFilePath();
        fs.limitedSize = c.writtenBeforeTheKill;
        fs.deadWhenLimitReached = true;
        EXPECT_FALSE(write(fresh, keep()));
        // The kill leaves the kept copy behind for the next check.
        EXPECT_FALSE(filesIn(keep()).isEmpty());
        if (c.found == InterruptedWrite::Restored) {
            EXPECT_NE(dir.read("share/NAMES.TXT"), old);
        }
        // The next start.
        fs.dead = false;
        fs.limitedFile.clear();
        // restoreInterruptedWrite decides from the file and the kept copy, and each outcome ends
        // with the keep folder empty.
        EXPECT_EQ(restoreInterruptedWrite(target(), keep()), c.found);
        EXPECT_EQ(dir.read("share/NAMES.TXT"), c.found == InterruptedWrite::Completed ? fresh : old);
        EXPECT_TRUE(filesIn(keep()).isEmpty());
    }
}

// A copy killed in the middle of an in-place write, and a next start that cannot read what it needs.
TEST_F(InPlaceWrite, AnUnreadableKeptCopyOrFileIsLeftForTheNextCheck)
{
    for (const bool keptUnreadable : {true, false}) {
        SCOPED_TRACE(keptUnreadable ? "the kept copy cannot be read" : "the file cannot be read");
        dir.write("share/NAMES.TXT", old);
        fs.limitedFile = QFileInfo(target()).canonicalFilePath();
        fs.limitedSize = 100;
        fs.deadWhenLimitReached = true;
        EXPECT_FALSE(write(fresh, keep()));
        // cut is the half-written file as the kill left it.
        const QByteArray cut = dir.read("share/NAMES.TXT");
        ASSERT_EQ(filesIn(keep()).size(), 1);
        const QString kept = QDir(keep()).filePath(filesIn(keep())[0]);
        fs.dead = false;
        fs.limitedFile.clear();
        fs.unreadable = {QFileInfo(keptUnreadable ? kept : target()).canonicalFilePath()};
        // When either the kept copy or the file cannot be read, the restore changes nothing and
        // leaves both the cut file and the copy for a later try.
        EXPECT_EQ(restoreInterruptedWrite(target(), keep()), InterruptedWrite::RestoreFailed);
        EXPECT_EQ(dir.read("share/NAMES.TXT"), cut);
        EXPECT_EQ(filesIn(keep()).size(), 1);
        fs.unreadable.clear();
        // Once reads work again, the same check restores the old bytes.
        EXPECT_EQ(restoreInterruptedWrite(target(), keep()), InterruptedWrite::Restored);
        EXPECT_EQ(dir.read("share/NAMES.TXT"), old);
    }
}

TEST(FileCopy, KeepsTheModificationTimeAndReplacesWhole)
{
    ScratchDir dir;
    dir.write("from.txt", "new\r\n");
    dir.write("to.txt", "old\r\n");
    // The access time is left as is, and the modification time is set with a nanosecond part, so
    // the copy must carry it to the nanosecond.
    struct timespec times[2]{};
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = 1600000000;
    times[1].tv_nsec = 987654321;
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(dir.file("from.txt")).constData(), times, 0), 0);
    ASSERT_TRUE(copyFileAtomically(dir.file("from.txt"), dir.file("to.txt")));
    EXPECT_EQ(dir.read("to.txt"), "new\r\n");
    // mtimeNs counts nanoseconds: 1600000000 seconds times 10^9 plus 987654321.
    EXPECT_EQ(statFile(dir.file("to.txt")).mtimeNs, 1600000000987654321);
    // A missing source fails and leaves the target as it was.
    EXPECT_FALSE(copyFileAtomically(dir.file("missing.txt"), dir.file("to.txt")));
    EXPECT_EQ(dir.read("to.txt"), "new\r\n");
}

TEST(FileCopy, ASourceThatCannotBeReadLeavesTheTargetAsItWas)
{
    ScratchDir dir;
    // The source is 3 MiB; the part-way case fails reads after 1 MiB and 5 bytes, so the copy has
    // already read part of the file when it fails.
    dir.write("from.txt", QByteArray(3 << 20, 'n'));
    dir.write("to.txt", "old\r\n");
    for (const bool partWay : {false, true}) {
        SCOPED_TRACE(partWay ? "fails part-way" : "fails at once");
        FaultyFileSystem fs;
        if (partWay)
            fs.readRoom = (1 << 20) + 5;
        else
            fs.unreadable = {QFileInfo(dir.file("from.txt")).canonicalFilePath()};
        QString error;
        qint64 copied = -1;
        EXPECT_FALSE(copyFileAtomically(dir.file("from.txt"), dir.file("to.txt"), &error, &copied));
        // The error is the bare system text, without a path.
        EXPECT_EQ(error, "Input/output error");
        EXPECT_EQ(dir.read("to.txt"), "old\r\n");
        // No temporary stays beside the target.
        EXPECT_EQ(filesIn(dir.path()), (QStringList{"from.txt", "to.txt"}));
    }
    QString error;
    EXPECT_FALSE(copyFileAtomically(dir.file("missing.txt"), dir.file("to.txt"), &error));
    EXPECT_EQ(error, "No such file or directory");
}

TEST(LeftoverTemporaries, OnlyTheProgramsOwnAndOnlyWhenNoWriteHoldsThem)
{
    ScratchDir dir;
    // A leftover counts only when it is a leading dot, a listed target name in any letter case,
    // the marker and exactly six letters or digits. Three such names are removed, both spellings
    // of the first target and the free NAMES one. Undotted, unlisted, five-, three- and
    // seven-character suffixes and the locked file stay.
    for (const char* name :
         {"KESTROVA.INI", ".KESTROVA.INI.esdlog-a1B2c3", ".kestrova.ini.esdlog-ZZZZZZ", ".NAMES.TXT.esdlog-x9y8z7",
          ".KESTROVA.INI.esdlog-abc", ".KESTROVA.INI.esdlog-abcdefg", ".OTHER.TXT.esdlog-a1B2c3",
          ".NAMES.TXT.esdlog-held12", "KESTROVA.INI.esdlog-a1B2c3", ".KESTROVA.INI.esdlog-a1B2c"})
        dir.write(name, "x");
    const int held = ::open(QFile::encodeName(dir.file(".NAMES.TXT.esdlog-held12")).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    // An exclusive flock plays a write still in progress, and a temporary held that way must be
    // left alone.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(removeLeftoverTemporaries(dir.path(), {"KESTROVA.INI", "NAMES.TXT"}), 3);
    ::close(held);
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{".KESTROVA.INI.esdlog-a1B2c", ".KESTROVA.INI.esdlog-abc", ".KESTROVA.INI.esdlog-abcdefg",
                           ".NAMES.TXT.esdlog-held12", ".OTHER.TXT.esdlog-a1B2c3", "KESTROVA.INI",
                           "KESTROVA.INI.esdlog-a1B2c3"}));
}

// Files in a shared folder that a person named like a copy or a dated version.
TEST(LeftoverTemporaries, APersonsFilesBesideTheProgramsStay)
{
    ScratchDir dir;
    // None of these has the leading dot, the marker and a six-character suffix together, so only
    // the real temporary below is removed.
    const QStringList persons = {"KESTROVA.INI.orig01", "LOG.TXT.200612",    "NAMES.TXT.backup",
                                 "Namebak1.txt.2006ab", ".NAMES.TXT.a1B2c3", ".NAMES.TXT.esdlog"};
    for (const QString& name : persons)
        dir.write(name, "kept by a person");
    dir.write(".NAMES.TXT.esdlog-a1B2c3", "x");
    EXPECT_EQ(removeLeftoverTemporaries(dir.path(), {"KESTROVA.INI", "LOG.TXT", "NAMES.TXT", "Namebak1.txt"}), 1);
    QStringList expected = persons;
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected);
}

TEST(LeftoverTemporaries, OneThatCannotBeOpenedStays)
{
    ScratchDir dir;
    dir.write(".NAMES.TXT.esdlog-a1B2c3", "x");
    {
        FaultyFileSystem fs;
        fs.dead = true;
        // With the layer dead the sweep cannot check the file, so it keeps it and reports nothing
        // removed.
        EXPECT_EQ(removeLeftoverTemporaries(dir.path(), {"NAMES.TXT"}), 0);
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{".NAMES.TXT.esdlog-a1B2c3"});
}

TEST(LeftoverTemporaries, TheNameMadeIsHiddenBesideItsFileAndRecognised)
{
    ScratchDir dir;
    // temporaryPathFor puts the hidden name in the target's own folder.
    const QString made = temporaryPathFor(dir.file("Names.txt"));
    EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(dir.file("Names.txt")).absolutePath());
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith(".Names.txt.esdlog-")) << made.toStdString();
    EXPECT_EQ(temporaryTargetName(QFileInfo(made).fileName()), "Names.txt");
    // A second call for the same file gives another name.
    EXPECT_NE(temporaryPathFor(dir.file("Names.txt")), made);
    // A name without a folder stays one: the file lies in the current directory.
    EXPECT_EQ(temporaryPathFor("LOG.TXT").first(16), ".LOG.TXT.esdlog-");
    // 22 characters: the dot and the seven of LOG.TXT, the eight-character marker, and six suffix
    // characters.
    EXPECT_EQ(temporaryPathFor("LOG.TXT").size(), 22);
    // Each of these lacks the dot, a target name, the marker or a suffix of exactly six letters or
    // digits, so none names a target.
    for (const char* none :
         {"NAMES.TXT.a1B2c3", ".NAMES.TXT.a1B2c3", ".esdlog-a1B2c3", "..esdlog-a1B2c3", ".NAMES.TXT.esdlog-a1B2c",
          ".NAMES.TXT.esdlog-a1B2c3d", ".NAMES.TXT.esdlog-a1B2c-", "NAMES.TXT.esdlog-a1B2c3", ""})
        EXPECT_TRUE(temporaryTargetName(QString::fromLatin1(none)).isEmpty()) << none;
    // A one-character target and an all-digit suffix are accepted.
    EXPECT_EQ(temporaryTargetName(u".x.esdlog-000000"), "x");
}

// A rewrite killed before its rename leaves its temporary, which the next start recognises and removes.
TEST(LeftoverTemporaries, WhatAKilledRewriteLeftGoesAtTheNextStart)
{
    ScratchDir dir;
    dir.write("NAMES.TXT", "old\r\n");
    dir.write("NAMES.TXT.backup", "a person's copy\r\n");
    {
        FaultyFileSystem fs;
        AtomicFile file(dir.file("NAMES.TXT"));
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new\r\n"));
        // The process dies after the write and before the rename, so the commit fails and the
        // temporary is left.
        fs.dead = true;
        EXPECT_FALSE(file.commit());
    }
    const QStringList left = filesIn(dir.path());
    // The temporary sorts first because its name starts with a dot.
    ASSERT_EQ(left.size(), 3) << left.join('|').toStdString();
    EXPECT_EQ(temporaryTargetName(left[0]), "NAMES.TXT") << left[0].toStdString();
    // The sweep removes only the temporary, and the person's backup and the old content stay.
    EXPECT_EQ(removeLeftoverTemporaries(dir.path(), {"NAMES.TXT"}), 1);
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"NAMES.TXT", "NAMES.TXT.backup"}));
    EXPECT_EQ(dir.read("NAMES.TXT"), "old\r\n");
}

TEST(FileLink, ASecondNameSharesTheFileAndASymbolicLinkGetsNone)
{
    ScratchDir dir;
    dir.write("log.txt", "before\r\n");
    // The second name shares the file, so it has the same 8 bytes.
    ASSERT_TRUE(linkFileAtomically(dir.file("log.txt"), dir.file("log1.txt")));
    EXPECT_EQ(QFileInfo(dir.file("log1.txt")).size(), 8);
    EXPECT_EQ(filesIn(dir.path()).size(), 2) << filesIn(dir.path()).join('|').toStdString();
    // Again, between two names of one file: a rename then changes nothing, and its temporary name must not stay.
    ASSERT_TRUE(linkFileAtomically(dir.file("log.txt"), dir.file("log1.txt")));
    EXPECT_EQ(filesIn(dir.path()).size(), 2) << filesIn(dir.path()).join('|').toStdString();

    // A name of the link would follow whatever the link points at later: the caller must copy instead.
    ASSERT_TRUE(QFile::link(dir.file("log.txt"), dir.file("pointer.txt")));
    dir.write("old.txt", "old\r\n");
    QString error;
    // Giving a second name through a symbolic link is refused with an error, and the target keeps
    // its content.
    EXPECT_FALSE(linkFileAtomically(dir.file("pointer.txt"), dir.file("old.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(dir.read("old.txt"), "old\r\n");
}

namespace {

/** Plays a move of the file between an append's open and its lock, or a share's stale handle. */
class MovingFileSystem final : public FileSystem {
public:
    // Installs itself as the layer and keeps the previous one to restore on destruction.
    MovingFileSystem() : m_before(setFileSystem(this)) {}
    ~MovingFileSystem() override { setFileSystem(m_before); }
    QString moveOnLock; // before the first lock: renamed here, and a new file begun under the old name
    QString movedTo;
    int staleStats = 0; // stats of the path that answer ESTALE
    bool refuseLocks = false;
    int locks = 0;
    // Counts every lock. When asked, it refuses with EAGAIN as a held lock would. Otherwise, once
    // only, it moves the file away and starts a fresh one under the old name before locking the
    // descriptor already opened.
    int setLock(int fd, struct flock& lock) override
    {
        ++locks;
        if (refuseLocks) {
            errno = EAGAIN;
            return -1;
        }
        if (!moveOnLock.isEmpty()) {
            ::rename(QFile::encodeName(moveOnLock).constData(), QFile::encodeName(movedTo).constData());
            QFile fresh(moveOnLock);
            (void)fresh.open(QIODevice::WriteOnly);
            fresh.write("new\r\n");
            moveOnLock.clear();
        }
        return FileSystem::setLock(fd, lock);
    }
    int statPath(const QByteArray& path, struct stat& st) override
    {
        // The first staleStats stats of a path fail with ESTALE, as a stale handle on a share
        // would.
        if (staleStats > 0) {
            --staleStats;
            errno = ESTALE;
            return -1;
        }
        return FileSystem::statPath(path, st);
    }

private:
    FileSystem* m_before;
};

} // namespace

// The lock's check that the file held is still the one its path names.
TEST(LockedAppend, LandsInTheFileThePathNamesWhenItsFileWasMovedOrStale)
{
    {
        ScratchDir dir;
        dir.write("LOG.TXT", "old\r\n");
        MovingFileSystem fs;
        fs.moveOnLock = dir.file("LOG.TXT");
        fs.movedTo = dir.file("LOG.TXT.reset-0000abcd");
        ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), "line\r\n"));
        EXPECT_EQ(dir.read("LOG.TXT"), "new\r\nline\r\n");
        EXPECT_EQ(dir.read("LOG.TXT.reset-0000abcd"), "old\r\n");
        // The append locks the moved file, sees that the path now names another file and locks
        // again, so there are two locks, the line lands in the new file, and the moved file is
        // untouched.
        EXPECT_EQ(fs.locks, 2);
    }
    {
        ScratchDir dir;
        dir.write("LOG.TXT", "old\r\n");
        MovingFileSystem fs;
        fs.staleStats = 2;
        ASSERT_TRUE(appendToFile(dir.file("LOG.TXT"), "line\r\n"));
        EXPECT_EQ(dir.read("LOG.TXT"), "old\r\nline\r\n");
        // Each of the two stale stats forces another try, so the third lock succeeds and the line
        // lands in the original file.
        EXPECT_EQ(fs.locks, 3);
    }
}

TEST(LockedAppend, ALockHeldElsewhereRefusesTheTryAndHoldsTheWaitingAppend)
{
    ScratchDir dir;
    dir.write("LOG.TXT", "old\r\n");
    {
        LockHoldingProcess other(dir.file("LOG.TXT"));
        ASSERT_TRUE(other.held());
        bool busy = false;
        // The other process holds the lock, so the try refuses, sets busy and leaves the file as
        // it was.
        EXPECT_FALSE(tryAppendToFile(dir.file("LOG.TXT"), "refused\r\n", nullptr, &busy));
        EXPECT_TRUE(busy);
        EXPECT_EQ(dir.read("LOG.TXT"), "old\r\n");
        FileLock lock;
        EXPECT_EQ(lock.tryTake(dir.file("LOG.TXT")), FileLock::Outcome::Busy);
    }
    // Refused by this process's own hold too: a second open is a second holder.
    {
        FileLock mine;
        ASSERT_EQ(mine.tryTake(dir.file("LOG.TXT")), FileLock::Outcome::Held);
        bool busy = false;
        EXPECT_FALSE(tryAppendToFile(dir.file("LOG.TXT"), "refused\r\n", nullptr, &busy));
        EXPECT_TRUE(busy);
    }
    EXPECT_TRUE(tryAppendToFile(dir.file("LOG.TXT"), "line\r\n"));
    EXPECT_EQ(dir.read("LOG.TXT"), "old\r\nline\r\n");
    FileLock none;
    EXPECT_EQ(none.tryTake(dir.file("MISSING.TXT")), FileLock::Outcome::Missing);
    // tryTake on a missing file reports Missing and does not create it.
    EXPECT_FALSE(QFileInfo::exists(dir.file("MISSING.TXT")));
}

TEST(LockedAppend, ALockNotTakenTellsWhy)
{
    ScratchDir dir;
    dir.write("LOG.TXT", "old\r\n");
    QString error;
    FileLock lock;
    EXPECT_EQ(lock.tryTake(dir.file("MISSING.TXT"), false, &error), FileLock::Outcome::Missing);
    // Error texts are the bare system messages, here for a missing file or folder.
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(appendToFile(dir.file("missing/LOG.TXT"), "line\r\n", &error));
    EXPECT_EQ(error, "No such file or directory");
    ASSERT_EQ(lock.tryTake(dir.file("LOG.TXT"), false, &error), FileLock::Outcome::Held);
    bool busy = false;
    EXPECT_FALSE(tryAppendToFile(dir.file("LOG.TXT"), "line\r\n", &error, &busy));
    EXPECT_TRUE(busy);
    EXPECT_EQ(error, "Resource temporarily unavailable");
    FileLock second;
    error.clear();
    EXPECT_EQ(second.tryTake(dir.file("LOG.TXT"), false, &error), FileLock::Outcome::Busy);
    EXPECT_EQ(error, "Resource temporarily unavailable");
}

// A second process appends while this one moves the log aside under the lock, as the reset and the sort do.
TEST(LockedAppend, NoLineOfAnotherProcessGoesIntoAMovedFile)
{
    ScratchDir dir;
    setRetryWaitScale(1.0); // the other process holds the lock for real
    const QString log = dir.file("LOG.TXT");
    dir.write("LOG.TXT", "");
    QByteArray taken;
    {
        // While the other process appends numbered lines, this loop takes the lock thirty times,
        // moves the log away, releases the lock and keeps what the moved file held.
        AppendingProcess other(log, "other", 3);
        for (int i = 0; i < 30; ++i) {
            ::usleep(10000);
            FileLock lock;
            ASSERT_EQ(lock.take(log), FileLock::Outcome::Held);
            const QString moved = dir.file("moved");
            ASSERT_EQ(::rename(QFile::encodeName(log).constData(), QFile::encodeName(moved).constData()), 0);
            lock.release();
            // Whatever reaches the moved file after its lock went is lost with it.
            ::usleep(5000);
            taken += dir.read("moved");
            QFile::remove(moved);
        }
        // stop ends the other process and returns how many lines it wrote.
        const int lines = other.stop();
        taken += dir.read("LOG.TXT");
        ASSERT_GT(lines, 10);
        QByteArray expected;
        for (int n = 0; n < lines; ++n)
            expected += "other " + QByteArray::number(n).rightJustified(5, '0') + "\r\n";
        // Every line appears once and in order across the moved files and the final log, so none
        // went into a moved file after its lock was released.
        EXPECT_EQ(taken, expected);
    }
}

// Start-up in another station passes over the temporaries of a step that runs, and never takes a sort's piece of
// a station log or a reset's moved log.
TEST(LeftoverTemporaries, HeldOnesAndPiecesAndMovedLogsStay)
{
    ScratchDir dir;
    // A live log, a held temporary, a free temporary, a sort's piece and a reset's moved log.
    for (const char* name : {"log.txt", ".log1.txt.esdlog-held01", ".log1.txt.esdlog-free01", "LogSort-0123abcd.tmp",
                             "LOG.TXT.reset-0123abcd"})
        dir.write(name, "x");
    TemporaryHold hold(dir.file(".log1.txt.esdlog-held01"));
    ASSERT_TRUE(hold.held());
    const QStringList names = {"log.txt", "log1.txt", "LOG.TXT", "LogSort-0123abcd.tmp"};
    // Sweeps in a forked child, as another station's start-up would, and passes the removed count
    // back as its exit status.
    const auto sweepElsewhere = [&] {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(removeLeftoverTemporaries(dir.path(), names));
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Only the free temporary goes; the piece stays although its name is listed, and so do the
    // held temporary and the moved log.
    EXPECT_EQ(sweepElsewhere(), 1);
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{".log1.txt.esdlog-held01", "LOG.TXT.reset-0123abcd", "LogSort-0123abcd.tmp", "log.txt"}));
    hold.release();
    // Once its hold is released, the formerly held temporary goes too.
    EXPECT_EQ(sweepElsewhere(), 1);
    EXPECT_EQ(filesIn(dir.path()), (QStringList{"LOG.TXT.reset-0123abcd", "LogSort-0123abcd.tmp", "log.txt"}));
}

// The second name of a link stands under its temporary name between the link and the rename.
TEST(FileLink, AStartUpBetweenTheLinkAndTheRenameLeavesTheTemporary)
{
    // Runs a sweep from a child process at each rename, after the link has made the second name
    // under its temporary name.
    class SweepingFileSystem final : public FileSystem {
    public:
        explicit SweepingFileSystem(QString folder) : m_folder(std::move(folder)), m_before(setFileSystem(this)) {}
        ~SweepingFileSystem() override { setFileSystem(m_before); }
        int rename(const QByteArray& from, const QByteArray& to) override
        {
            const pid_t child = ::fork();
            if (child == 0)
                ::_exit(removeLeftoverTemporaries(m_folder, {"log1.txt"}));
            int status = 0;
            ::waitpid(child, &status, 0);
            return FileSystem::rename(from, to);
        }

    private:
        QString m_folder;
        FileSystem* m_before;
    };
    ScratchDir dir;
    dir.write("log.txt", "before\r\n");
    SweepingFileSystem fs(dir.path());
    // The sweep in the middle must leave the just-linked temporary for the rename, so the second
    // name still ends with the content.
    ASSERT_TRUE(linkFileAtomically(dir.file("log.txt"), dir.file("log1.txt")));
    EXPECT_EQ(dir.read("log1.txt"), "before\r\n");
}
