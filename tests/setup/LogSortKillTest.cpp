/*
 * Kills a log sort run at each possible file change in turn, then checks that startup recovery
 * plus one more sort still yield every log line exactly once. KillingFileSystem replaces the
 * process's file calls, counts each change and sends itself SIGKILL at the chosen one. Site builds
 * a collected log and two station logs whose times interleave. An unkilled run first counts the
 * changes. Then, for each count, a forked child runs the sort and dies, and the parent recovers,
 * checks that no temporary file remains and that a new append leaves the backups alone, sorts
 * again and compares the results.
 */
#include "setup/LogSort.h"

#include "platform/FileSystem.h"
#include "records/NamesFile.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

/**
 * The system's file calls, with the process killed just before its `killAt`-th change to a file (0: never), as a
 * kill -9 or a power cut would stop it there. Counts the changes.
 */
class KillingFileSystem final : public FileSystem {
public:
    // Installs itself on construction and keeps the previous file system for the destructor to
    // restore, so nested instances must end in reverse order.
    explicit KillingFileSystem(int killAt) : m_killAt(killAt), m_before(setFileSystem(this)) {}
    ~KillingFileSystem() override { setFileSystem(m_before); }
    int changes = 0;

    int open(const QByteArray& path, int flags, mode_t mode) override
    {
        // An open that only reads is no change and is not counted.
        if (flags & (O_WRONLY | O_RDWR | O_CREAT))
            step();
        return FileSystem::open(path, flags, mode);
    }
    // The comma operator counts, and possibly kills, before the real call, so the kill lands just
    // before the change happens.
    qint64 write(int fd, const char* data, qint64 size) override { return step(), FileSystem::write(fd, data, size); }
    int fsync(int fd) override { return step(), FileSystem::fsync(fd); }
    int ftruncate(int fd, qint64 size) override { return step(), FileSystem::ftruncate(fd, size); }
    int rename(const QByteArray& from, const QByteArray& to) override { return step(), FileSystem::rename(from, to); }
    int unlink(const QByteArray& path) override { return step(), FileSystem::unlink(path); }
    int link(const QByteArray& from, const QByteArray& to) override { return step(), FileSystem::link(from, to); }

private:
    void step()
    {
        // With killAt 0 this never matches, because changes is already 1 after the first
        // increment.
        if (++changes == m_killAt)
            ::kill(::getpid(), SIGKILL);
    }
    int m_killAt;
    FileSystem* m_before;
};

QByteArray rec(const char* name, int second)
{
    // Times start at 08:00:00: second 3725 gives 09:02:05.
    const QByteArray time = QByteArray::number(8 + second / 3600).rightJustified(2, '0') + ':' +
                            QByteArray::number(second / 60 % 60).rightJustified(2, '0') + ':' +
                            QByteArray::number(second % 60).rightJustified(2, '0');
    // Padding the name to 20 and the ID to 19 puts the HH:MM:SS time at byte 55 of every line,
    // which is the key merged() sorts on.
    return QByteArray(name).leftJustified(20, ' ') + ", " + QByteArray("12-345").leftJustified(19, ' ') +
           ", 03-10-2026, " + time + ", Wok, Lok, Rok, 05.67, 30.12, 50.45";
}

QByteArray joined(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

/** A program directory with a collected log and two stations, each log interleaving with it in time. */
struct Site {
    QList<QByteArray> collected, st1, st2;
    Site()
    {
        // Collected lines come every 10 s from 0, station 1 every 10 s from 3 and station 2 every
        // 70 s from 7, so no two lines share a time.
        for (int i = 0; i < 300; ++i)
            collected << rec("Ames, Bo", i * 10);
        for (int i = 0; i < 250; ++i)
            st1 << rec("Cole, Di", i * 10 + 3);
        for (int i = 0; i < 40; ++i)
            st2 << rec("Eads, Fy", i * 70 + 7);
    }
    void writeTo(const ScratchDir& dir) const
    {
        dir.write("log.txt", joined(collected));
        dir.write("logbak1.txt", joined({"the run before"}));
        QDir(dir.path()).mkpath("st1");
        QDir(dir.path()).mkpath("st2");
        dir.write("st1/Log.txt", joined(st1));
        dir.write("st1/LogHist.txt", joined({"earlier history"}));
        dir.write("st2/Log.txt", joined(st2));
        dir.write("NetList.txt", crlf({dir.file("st1"), dir.file("st2")}));
    }
    /** Every line once, in time order (the time is the only thing that differs between their keys). */
    QList<QByteArray> merged() const
    {
        QList<QByteArray> all = collected + st1 + st2;
        // Sorting on bytes 55–62 alone gives one order, because all the times differ.
        std::sort(all.begin(), all.end(),
                  [](const QByteArray& x, const QByteArray& y) { return x.mid(55, 8) < y.mid(55, 8); });
        return all;
    }
};

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    // A missing file gives 0, which never equals the inode of the existing log.txt.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(LogSortKill, AfterAKillAnywhereTheNextSortLeavesEveryLineOnceAndTheBackupsApart)
{
    const Site site;
    int changes = 0;
    {
        ScratchDir dir;
        site.writeTo(dir);
        KillingFileSystem count(0);
        LogSortRun().run();
        changes = count.changes;
        ASSERT_EQ(dir.read("log.txt"), joined(site.merged()));
    }
    // Makes sure the loop below kills at many points.
    ASSERT_GT(changes, 30);

    const QByteArray later = rec("Zorn, Ul", 9 * 3600);
    const QStringList backups = {"log1.txt", "logbak1.txt", "logbak2.txt"};
    for (int killAt = 1; killAt <= changes; ++killAt) {
        SCOPED_TRACE("killed before change " + std::to_string(killAt) + " of " + std::to_string(changes));
        ScratchDir dir;
        FakeMessages shown;
        site.writeTo(dir);
        // Each kill runs in a forked child so SIGKILL ends the child and not the test. _exit(3)
        // runs only if no kill happened, which the signal check then reports.
        const pid_t child = ::fork();
        if (child == 0) {
            KillingFileSystem kill(killAt);
            LogSortRun().run();
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        // The program starts again, and a test is logged before anyone sorts the logs.
        RecoverFilesAtStartUp();
        // Only NetList.txt, the collected log and whichever backups exist may remain in the
        // program directory.
        QStringList expected = {"NetList.txt", "log.txt"};
        QList<QByteArray> kept;
        for (const QString& name : backups) {
            if (QFileInfo::exists(dir.file(name)))
                expected << name;
            kept << dir.read(name);
        }
        expected.sort();
        EXPECT_EQ(entries(dir.path()), expected)
            << "a temporary file was left behind: " << entries(dir.path()).join(' ').toStdString();
        // An append after recovery must leave each backup unchanged, which shows that no backup
        // shares its file with log.txt. The inode check below tests the same after the second
        // sort.
        ASSERT_TRUE(appendToFile(dir.file("log.txt"), later + "\r\n"));
        for (qsizetype i = 0; i < backups.size(); ++i)
            EXPECT_EQ(dir.read(backups[i]), kept[i]) << backups[i].toStdString() << " follows the collected log";

        LogSortRun().run();
        EXPECT_EQ(dir.read("log.txt"), joined(site.merged() + QList<QByteArray>{later}));
        // Each station's lines move to its history after what was already there; station 2 had no
        // history, so its history holds just its own lines.
        EXPECT_EQ(dir.read("st1/LogHist.txt"), joined(QList<QByteArray>{"earlier history"} + site.st1));
        EXPECT_EQ(dir.read("st2/LogHist.txt"), joined(site.st2));
        EXPECT_EQ(entries(dir.file("st1")), QStringList{"LogHist.txt"});
        EXPECT_EQ(entries(dir.file("st2")), QStringList{"LogHist.txt"});
        for (const QString& name : backups)
            EXPECT_NE(inodeOf(dir.file(name)), inodeOf(dir.file("log.txt"))) << name.toStdString();
        // Stops at the first failing kill point so the output stays short.
        if (HasFailure())
            break;
    }
}

} // namespace
