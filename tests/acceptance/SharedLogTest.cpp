#include "acceptance/support/SharedLog.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

/*
 * Stations that share one log, tried from outside: while one station sorts or resets the log, or while both its
 * folders are full, others append to it. No line equals the one before it, which the merge drops.
 */

namespace {

const QString kLogSortWindow = QStringLiteral("Log Sort");
const QString kBackupPrompt = QStringLiteral("Name of Log.txt backup file");
const QString kOldName = QStringLiteral("Oldlog, Entry");
const QString kRemoteName = QStringLiteral("Remote, Station");
const QString kTesterName = QStringLiteral("Roe, Tilda");
const QString kSlowName = QStringLiteral("Slowshare, Una");
const QString kFastName = QStringLiteral("Slowshare, Dos");

// ---- files

/** The files in `folder` whose names match `pattern` (a regular expression, whole name), hidden ones too. */
QStringList filesMatching(const QString& folder, const QString& pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList paths;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (re.match(name).hasMatch())
            paths << QDir(folder).filePath(name);
    return paths;
}

/** A log line of `name` whose right-heel reading is `n` / 100, dated `date` at `time`. */
QString logLine(const QString& name, int n, const QString& date, const QString& time)
{
    return name.leftJustified(20, u' ') + QStringLiteral(", ") + QStringLiteral("7-7777").leftJustified(19, u' ') +
           QStringLiteral(", ") + date + QStringLiteral(", ") + time +
           QStringLiteral(", Wok, Lok, Rok, 05.67, 30.12, ") + numberText(n);
}

QString nowDate()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("MM-dd-yyyy"));
}

QString nowTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss"));
}

/** `count` lines of a year ago, in time order: what a collected log already holds. */
QByteArray oldLog(int count)
{
    QByteArray bytes;
    const QDateTime start(QDate::currentDate().addYears(-1), QTime(6, 0));
    for (int n = 1; n <= count; ++n) {
        const QDateTime at = start.addSecs(n);
        bytes +=
            logLine(kOldName, n, at.toString(QStringLiteral("MM-dd-yyyy")), at.toString(QStringLiteral("HH:mm:ss")))
                .toLatin1() +
            "\r\n";
    }
    return bytes;
}

// ---- writers

/** The slow-share helper: a second process appending numbered lines to a log through the file layer. */
class SlowShareWriter {
public:
    SlowShareWriter() = default;
    ~SlowShareWriter()
    {
        if (m_process.state() != QProcess::NotRunning) {
            ::kill(pid_t(m_process.processId()), SIGKILL);
            m_process.waitForFinished(3000);
        }
    }
    SlowShareWriter(const SlowShareWriter&) = delete;
    SlowShareWriter& operator=(const SlowShareWriter&) = delete;

    /** Appends up to `count` lines of `firstName` to `log`, `waitMs` between each open and its write. */
    bool start(const QString& log, const QString& firstName, int count, int waitMs, int pauseMs)
    {
        m_process.setStandardOutputFile(m_scratch.filePath(QStringLiteral("out")));
        m_process.setStandardErrorFile(m_scratch.filePath(QStringLiteral("err")));
        m_process.start(QStringLiteral(ESD_SLOW_SHARE_WRITER),
                        {log, firstName, QString::number(count), QString::number(waitMs), QString::number(pauseMs),
                         m_scratch.filePath(QStringLiteral("stop"))});
        return m_process.waitForStarted(5000);
    }
    /** Lines ended so far (written or lost). */
    int linesEnded() const { return int(readFile(m_scratch.filePath(QStringLiteral("out"))).count('\n')); }
    /** Stops it after the line it is writing; false when it did not end. */
    bool stop()
    {
        writeFile(m_scratch.filePath(QStringLiteral("stop")), "stop");
        const bool ended = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(10000);
        for (const QString& line : QString::fromLatin1(readFile(m_scratch.filePath(QStringLiteral("out"))))
                                       .split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList words = line.split(u' ');
            const int n = words.value(1).remove(u':').toInt();
            (words.first() == QLatin1String("written") ? m_written : m_lost).insert(n);
        }
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }
    const std::set<int>& written() const { return m_written; }
    const std::set<int>& lost() const { return m_lost; }
    QString errors() const { return QString::fromLocal8Bit(readFile(m_scratch.filePath(QStringLiteral("err")))); }

private:
    QTemporaryDir m_scratch;
    QProcess m_process;
    std::set<int> m_written;
    std::set<int> m_lost;
};

// ---- the station that sorts and resets

class SharedLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(x.start(&why)) << why.toStdString();
        dir.writeSettings();
        dir.writeNames({employeeLine(QStringLiteral("Roe"), QStringLiteral("Tilda"), QStringLiteral("1-1001"))});
        ASSERT_TRUE(tester.linkAs(dir.file(QStringLiteral("COM1"))));
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }

    /** Station folders listed in NetList.txt, each with a file in it so that the sort finds it reachable. */
    QStringList addStationFolders(int count)
    {
        QStringList folders;
        QByteArray list;
        for (int n = 1; n <= count; ++n) {
            const QString folder = stations.path() + QStringLiteral("/station%1").arg(n);
            QDir().mkpath(folder);
            writeFile(folder + QStringLiteral("/station.id"), QByteArray::number(n) + "\r\n");
            list += folder.toLatin1() + "\r\n";
            folders << folder;
        }
        writeFile(dir.file(QStringLiteral("NetList.txt")), list);
        return folders;
    }
    QString addStationFolder() { return addStationFolders(1).first(); }

    void startStation()
    {
        const auto found = station.startAtIdentification(dir.path());
        ASSERT_TRUE(found) << "the station did not reach its identification screen";
        main = *found;
    }

    /** Run LogSort from the Reports menu, its question answered Yes. */
    void startLogSort()
    {
        ASSERT_TRUE(station.focus(main));
        ASSERT_TRUE(station.keys({QStringLiteral("alt+r"), QStringLiteral("s")}));
        const auto question = station.waitForWindow(kBox, 5000);
        ASSERT_TRUE(question) << "Run LogSort asked nothing";
        ASSERT_TRUE(station.focus(*question));
        ASSERT_TRUE(station.keys({QStringLiteral("Return")}));
    }
    /** Run LogSort; waits until its window has come and gone. */
    void runLogSort()
    {
        ASSERT_NO_FATAL_FAILURE(startLogSort());
        ASSERT_TRUE(station.waitForWindow(kLogSortWindow, 5000)) << "Run LogSort opened no window";
        ASSERT_TRUE(station.waitForNoWindow(kLogSortWindow, 60000)) << "the log sort did not end";
    }

    /**
     * Reset Log File from the Setup menu, the backup named `backup`, answered Yes. Returns how many boxes came
     * after the Yes (a reset that could not take the log says so in one).
     */
    int resetLog(const QString& backup)
    {
        int boxes = 0;
        [&] {
            ASSERT_TRUE(station.focus(main));
            ASSERT_TRUE(station.keys({QStringLiteral("alt+p"), QStringLiteral("Down"), QStringLiteral("Down"),
                                      QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                                      QStringLiteral("Return")}));
            const auto prompt = station.waitForWindow(kBackupPrompt, 5000);
            ASSERT_TRUE(prompt) << "Reset Log File asked no backup name";
            ASSERT_TRUE(station.focus(*prompt));
            ASSERT_TRUE(station.keys({QStringLiteral("ctrl+a")}));
            ASSERT_TRUE(station.type(backup));
            ASSERT_TRUE(station.keys({QStringLiteral("Return")}));
            ASSERT_TRUE(station.waitForNoWindow(kBackupPrompt, 5000));
            const auto question = station.waitForWindow(kBox, 10000);
            ASSERT_TRUE(question) << "no question before the reset";
            ASSERT_TRUE(station.focus(*question));
            ASSERT_TRUE(station.keys({QStringLiteral("Return")})); // Yes
            ASSERT_TRUE(XServer::waitUntil(5000, [&] { return !station.windows(kBox).contains(*question); }));
            QDeadlineTimer quiet(1000);
            while (!quiet.hasExpired()) {
                for (const QString& box : station.windows(kBox)) {
                    ++boxes;
                    station.focus(box);
                    station.keys({QStringLiteral("Return")});
                    QThread::msleep(300);
                }
                QThread::msleep(100);
            }
        }();
        return boxes;
    }

    XServer x;
    ProgramDir dir;
    QTemporaryDir stations;
    TesterPty tester;
    Station station{x};
    QString main;
};

// A second station whose log folder is this one's program folder, and a station on a slow share, append to the
// collected log while it is merged again and again.
TEST_F(SharedLogTest, LogSortKeepsEveryLineThatOthersAppendToTheCollectedLogMeanwhile)
{
    const QString folder = addStationFolder();
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("LOG.TXT")), oldLog(20000)));
    TestingStation other;
    ASSERT_NO_FATAL_FAILURE(other.start(dir.path()));
    ASSERT_NO_FATAL_FAILURE(startStation());
    ASSERT_NO_FATAL_FAILURE(other.openTest());

    SlowShareWriter slow;
    // The slow share holds the log's lock for less than half of its time.
    ASSERT_TRUE(slow.start(dir.file(QStringLiteral("LOG.TXT")), QStringLiteral("Una"), 3000, 30, 50));
    other.startTesting();
    std::set<int> remote;
    int next = 1;
    for (int sort = 0; sort < 8; ++sort) {
        // Each sort has a station's lines to merge, so the collected log is replaced each time.
        QByteArray lines;
        for (int i = 0; i < 3; ++i, ++next) {
            lines += logLine(kRemoteName, next, nowDate(), nowTime()).toLatin1() + "\r\n";
            remote.insert(next);
        }
        ASSERT_TRUE(writeFile(folder + QStringLiteral("/Log.txt"), lines));
        ASSERT_NO_FATAL_FAILURE(runLogSort());
        QThread::msleep(700);
    }
    // Enough lines of each writer, however slow this machine is today; then a few tests after the sorts, so that
    // a line waiting in the testing station's spool follows.
    EXPECT_TRUE(XServer::waitUntil(60000, [&] { return slow.linesEnded() >= 100; }));
    ASSERT_TRUE(slow.stop()) << slow.errors().toStdString();
    const size_t duringSorts = other.answeredCount();
    EXPECT_TRUE(
        XServer::waitUntil(60000, [&] { return other.answeredCount() >= std::max<size_t>(15, duringSorts + 3); }));
    const std::set<int> answered = other.stopTesting();
    QThread::msleep(1500);

    const QString log = dir.file(QStringLiteral("LOG.TXT"));
    const QStringList elsewhere = {dir.file(QStringLiteral("log1.txt")), dir.file(QStringLiteral("logbak1.txt")),
                                   dir.file(QStringLiteral("logbak2.txt")),
                                   other.dir.file(QStringLiteral("LOGSPOOL.TXT")),
                                   other.dir.file(QStringLiteral("LOG.TXT"))};
    EXPECT_GE(answered.size(), 15u);
    EXPECT_GE(slow.written().size(), 100u);
    EXPECT_EQ(onceEach(answered, {log}, kTesterName, elsewhere, kFaultOffset), "");
    EXPECT_EQ(onceEach(slow.written(), {log}, kSlowName, elsewhere), "");
    EXPECT_EQ(onceEach(remote, {log}, kRemoteName, elsewhere), "");
    EXPECT_EQ(onceEach(remote, {folder + QStringLiteral("/LogHist.txt")}, kRemoteName), "");
    EXPECT_EQ(onceEach(oneTo(20000), {log}, kOldName), "");
    EXPECT_EQ(other.boxes(), 0) << "the testing station could not write its log";
}

// Reset Log File, again and again, while two stations append to the log: one on a slow share, one fast.
TEST_F(SharedLogTest, ResetLogFileKeepsEveryLineOnceInTheBackupsOrTheNewLog)
{
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("LOG.TXT")), oldLog(20000)));
    ASSERT_NO_FATAL_FAILURE(startStation());
    SlowShareWriter slow;
    SlowShareWriter fast;
    // Each holds the log's lock for less than half of its time, as stations that test far more often than any
    // would, so that the reset gets it within its tries.
    ASSERT_TRUE(slow.start(dir.file(QStringLiteral("LOG.TXT")), QStringLiteral("Una"), 3000, 30, 60));
    ASSERT_TRUE(fast.start(dir.file(QStringLiteral("LOG.TXT")), QStringLiteral("Dos"), 30000, 0, 20));
    QStringList backups;
    for (int reset = 1; reset <= 8; ++reset) {
        const QString backup = QStringLiteral("BAK%1.TXT").arg(reset);
        // A reset that could not take the log says so and keeps it: its backup is a copy of what the log still holds.
        if (resetLog(backup) == 0)
            backups << dir.file(backup);
        ASSERT_FALSE(HasFatalFailure());
    }
    EXPECT_TRUE(XServer::waitUntil(60000, [&] { return slow.linesEnded() >= 100 && fast.linesEnded() >= 100; }));
    ASSERT_TRUE(slow.stop()) << slow.errors().toStdString();
    ASSERT_TRUE(fast.stop()) << fast.errors().toStdString();

    EXPECT_GE(backups.size(), 6) << "most resets could not take the log";
    for (const QString& backup : backups)
        EXPECT_TRUE(QFile::exists(backup)) << backup.toStdString();
    const QStringList files = backups + QStringList{dir.file(QStringLiteral("LOG.TXT"))};
    const QStringList moved = filesMatching(dir.path(), QStringLiteral("LOG\\.TXT\\..+"));
    EXPECT_TRUE(moved.isEmpty()) << "left beside the log: " << moved.join(u' ').toStdString();
    EXPECT_GE(slow.written().size(), 100u);
    EXPECT_GE(fast.written().size(), 100u);
    EXPECT_EQ(onceEach(slow.written(), files, kSlowName, moved), "");
    EXPECT_EQ(onceEach(fast.written(), files, kFastName, moved), "");
    EXPECT_EQ(onceEach(oneTo(20000), files, kOldName, moved), "");
}

// Two stations on slow shares append to their own logs, in the folders of NetList.txt, while they are sorted again
// and again; a last sort after they stopped takes the rest.
TEST_F(SharedLogTest, LogSortLosesNoLineOfStationsOnASlowShare)
{
    const QStringList folders = addStationFolders(2);
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("LOG.TXT")), oldLog(20)));
    ASSERT_NO_FATAL_FAILURE(startStation());
    SlowShareWriter una;
    SlowShareWriter dos;
    // Each holds its log's lock for less than half of its time, so that a sort gets it within its tries; a station
    // that held it nearly always would rightly keep its log from every sort.
    ASSERT_TRUE(una.start(folders[0] + QStringLiteral("/Log.txt"), QStringLiteral("Una"), 3000, 30, 40));
    ASSERT_TRUE(dos.start(folders[1] + QStringLiteral("/Log.txt"), QStringLiteral("Dos"), 3000, 30, 40));
    for (int sort = 1; sort <= 6; ++sort) {
        // Each sort has new lines of both stations to take, however fast this machine is today.
        ASSERT_TRUE(XServer::waitUntil(60000, [&] {
            return una.linesEnded() >= 25 * sort && dos.linesEnded() >= 25 * sort;
        })) << "the stations wrote too few lines";
        ASSERT_NO_FATAL_FAILURE(runLogSort());
    }
    ASSERT_TRUE(una.stop()) << una.errors().toStdString();
    ASSERT_TRUE(dos.stop()) << dos.errors().toStdString();
    // The sorts took the stations while they wrote, not only the last one after.
    const QString log = dir.file(QStringLiteral("LOG.TXT"));
    EXPECT_GE(tally({log}, kSlowName).size(), una.written().size() / 2);
    ASSERT_NO_FATAL_FAILURE(runLogSort());

    EXPECT_EQ(onceEach(oneTo(20), {log}, kOldName), "");
    for (const auto& [folder, writer, name] :
         {std::tuple{folders[0], &una, kSlowName}, {folders[1], &dos, kFastName}}) {
        const QStringList left = filesMatching(folder, QStringLiteral("(Log\\.txt|LogSort-.*\\.tmp)"));
        EXPECT_TRUE(left.isEmpty()) << "left in " << folder.toStdString() << ": " << left.join(u' ').toStdString();
        EXPECT_GE(writer->written().size(), 100u);
        EXPECT_EQ(onceEach(writer->written(), {log}, name, left), "");
        EXPECT_EQ(onceEach(writer->written(), {folder + QStringLiteral("/LogHist.txt")}, name, left), "");
    }
}

// A second station starts in the same program folder while a sort is held still in the middle of its merge:
// its start-up takes nothing that the sort still needs.
TEST_F(SharedLogTest, AStationStartingMidSortUndoesNothingOfTheSort)
{
    const QString folder = addStationFolder();
    const QByteArray before = oldLog(150000);
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("LOG.TXT")), before));
    ASSERT_TRUE(writeFile(dir.file(QStringLiteral("logbak1.txt")), oldLog(10)));
    QByteArray stationLines;
    for (int n = 1; n <= 50; ++n)
        stationLines += logLine(kRemoteName, n, nowDate(), nowTime()).toLatin1() + "\r\n";
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/Log.txt"), stationLines));
    ASSERT_NO_FATAL_FAILURE(startStation());

    ASSERT_NO_FATAL_FAILURE(startLogSort());
    // The merge writes the new collected log under a temporary name: held still as soon as it begins.
    bool held = false;
    QDeadlineTimer merging(20000);
    while (!held && !merging.hasExpired()) {
        if (!filesMatching(dir.path(), QStringLiteral("\\.LOG\\.TXT\\.esdlog-.*")).isEmpty())
            held = station.signal(SIGSTOP);
        else
            QThread::usleep(500);
    }
    ASSERT_TRUE(held) << "the merge was not seen";
    const auto resume = qScopeGuard([this] { station.signal(SIGCONT); });
    const QStringList during = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);

    XServer x2;
    QString why;
    ASSERT_TRUE(x2.start(&why)) << why.toStdString();
    Station second(x2);
    ASSERT_TRUE(second.start(dir.path()));
    ASSERT_TRUE(second.waitForMainWindow()) << "the second station did not start";
    ASSERT_TRUE(second.waitForNoWindow(QStringLiteral("GRINTALLO TEST LOG"), 10000));
    // The tester port is the first station's: the second says so, and its start-up ends after that window.
    ASSERT_TRUE(second.waitForWindow(QStringLiteral("Serial port problem"), 15000));
    ASSERT_TRUE(second.waitForNoWindow(QStringLiteral("Serial port problem"), 10000));
    QThread::msleep(1500);
    ASSERT_TRUE(station.signal(SIGCONT));
    ASSERT_TRUE(station.waitForNoWindow(kLogSortWindow, 60000)) << "the log sort did not end";
    QThread::msleep(500);

    const QString log = dir.file(QStringLiteral("LOG.TXT"));
    const QString history = folder + QStringLiteral("/LogHist.txt");
    const std::string files = (QStringLiteral("during the merge: ") + during.join(u' ') + QStringLiteral("\nafter: ") +
                               QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(u' ') +
                               QStringLiteral("\nstation folder: ") + QDir(folder).entryList(QDir::Files).join(u' '))
                                  .toStdString();
    EXPECT_EQ(onceEach(oneTo(50), {log}, kRemoteName), "") << files;
    EXPECT_EQ(onceEach(oneTo(50), {history}, kRemoteName), "") << files;
    EXPECT_EQ(onceEach(oneTo(150000), {log}, kOldName), "") << files;
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Log.txt"))) << files;
    EXPECT_TRUE(filesMatching(folder, QStringLiteral("LogSort-.*\\.tmp")).isEmpty()) << files;
    EXPECT_TRUE(readFile(dir.file(QStringLiteral("log1.txt"))) == before)
        << "log1.txt is not the log before the merge\n"
        << files;
    EXPECT_TRUE(readFile(dir.file(QStringLiteral("logbak1.txt"))) == before)
        << "logbak1.txt is not the log before the sort\n"
        << files;
    EXPECT_TRUE(readFile(dir.file(QStringLiteral("logbak2.txt"))) == oldLog(10)) << files;
    EXPECT_TRUE(filesMatching(dir.path(), QStringLiteral("\\..*\\.esdlog-.*")).isEmpty()) << files;
    EXPECT_TRUE(second.isRunning());
    second.stop();
}

// ---- both folders full

/** A small tmpfs mounted on a folder for the test's time. */
class SmallFolder {
public:
    explicit SmallFolder(const QString& path) : m_path(path)
    {
        QDir().mkpath(path);
        m_mounted = ::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=1m") == 0;
        if (!m_mounted)
            m_why = QStringLiteral("cannot mount a tmpfs on %1: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    ~SmallFolder()
    {
        if (m_mounted && ::umount2(QFile::encodeName(m_path).constData(), 0) != 0)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    SmallFolder(const SmallFolder&) = delete;
    SmallFolder& operator=(const SmallFolder&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString why() const { return m_why; }
    QString file(const QString& name) const { return m_path + u'/' + name; }

    /** Fills what room is left with a filler file; true when the folder is full. */
    bool fill() const
    {
        const int fd = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'x');
        for (qsizetype size = block.size(); size > 0; size /= 2)
            while (::write(fd, block.constData(), size_t(size)) == size) {
            }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }
    /** Makes room again. */
    bool free() const { return QFile::remove(file(QStringLiteral("filler"))); }

private:
    QString m_path;
    QString m_why;
    bool m_mounted = false;
};

enum class Retry { NextLine, Tick, Exit };

void PrintTo(Retry retry, std::ostream* out)
{
    *out << (retry == Retry::NextLine ? "the next line" : retry == Retry::Tick ? "the clock's tick" : "Exit");
}

class FullFoldersTest : public ::testing::TestWithParam<Retry> {
protected:
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }

    /** Judges a fault with number `n`; true when the station answered it. */
    bool judge(int n)
    {
        tester.drain();
        return tester.write(faultLine(n)) && tester.readByte(3000).has_value();
    }
    /** Waits for a box and answers it; false when none came within `ms`. */
    bool answerBox(int ms)
    {
        const auto box = station.waitForWindow(kBox, ms);
        return box && station.focus(*box) && station.keys({QStringLiteral("Return")}) &&
               XServer::waitUntil(3000, [&] { return !station.windows(kBox).contains(*box); });
    }
    /** Answers every log box that comes within `ms`; how many came. */
    int answerBoxes(int ms)
    {
        int boxes = 0;
        QDeadlineTimer until(ms);
        while (!until.hasExpired()) {
            for (const QString& box : station.windows(kBox)) {
                ++boxes;
                station.focus(box);
                station.keys({QStringLiteral("Return")});
                XServer::waitUntil(3000, [&] { return !station.windows(kBox).contains(box); });
            }
            QThread::msleep(100);
        }
        return boxes;
    }

    QTemporaryDir base;
    SmallFolder programFolder{base.path() + QStringLiteral("/program")};
    SmallFolder logFolder{base.path() + QStringLiteral("/log")};
    XServer x;
    TesterPty tester;
    Station station{x};
};

// Three readings judged while neither the log's folder nor the program folder has room: each one box, none
// lost; once the log's folder has room they are written in order by the next line, the clock's tick or Exit.
TEST_P(FullFoldersTest, ReadingsJudgedWithBothFoldersFullAreWrittenInOrderOnceThereIsRoom)
{
    ASSERT_TRUE(programFolder.mounted()) << programFolder.why().toStdString();
    ASSERT_TRUE(logFolder.mounted()) << logFolder.why().toStdString();
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ProgramDir settingsSource;
    settingsSource.writeSettings({{37, QStringLiteral("0")}, {46, logFolder.path() + u'/'}});
    ASSERT_TRUE(QFile::copy(settingsSource.file(QStringLiteral("KESTROVA.INI")), programFolder.file("KESTROVA.INI")));
    settingsSource.writeNames({employeeLine(QStringLiteral("Roe"), QStringLiteral("Tilda"), QStringLiteral("1-1001"))});
    ASSERT_TRUE(QFile::copy(settingsSource.file(QStringLiteral("NAMES.TXT")), programFolder.file("NAMES.TXT")));
    ASSERT_TRUE(tester.linkAs(programFolder.file(QStringLiteral("COM1"))));
    const auto main = station.startAtIdentification(programFolder.path() + u'/');
    ASSERT_TRUE(main) << "the station did not reach its identification screen";
    ASSERT_TRUE(station.keys({QStringLiteral("Return")}));
    ASSERT_TRUE(station.waitForWindow(kTestWindow, 5000));

    ASSERT_TRUE(programFolder.fill());
    ASSERT_TRUE(logFolder.fill());
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(judge(n)) << "test " << n << " was not answered";
        EXPECT_TRUE(answerBox(5000)) << "no box for test " << n;
    }
    // The clock's retries say nothing.
    EXPECT_EQ(answerBoxes(2500), 0) << "a retry showed a box";
    EXPECT_TRUE(linesOf(logFolder.file(QStringLiteral("LOG.TXT"))).isEmpty());

    ASSERT_TRUE(logFolder.free());
    std::set<int> expected = oneTo(3);
    switch (GetParam()) {
    case Retry::NextLine:
        ASSERT_TRUE(judge(4));
        expected.insert(4);
        break;
    case Retry::Tick:
        break;
    case Retry::Exit:
        ASSERT_TRUE(station.focus(*station.waitForWindow(kTestWindow, 1000)));
        ASSERT_TRUE(station.keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(station.waitForNoWindow(kTestWindow, 5000));
        ASSERT_TRUE(station.focus(*main));
        ASSERT_TRUE(station.keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
        ASSERT_TRUE(station.waitForExit(10000)) << "Exit did not end the station";
        break;
    }
    const QString log = logFolder.file(QStringLiteral("LOG.TXT"));
    QStringList lines;
    XServer::waitUntil(5000, [&] {
        lines = linesOf(log);
        return lines.size() >= int(expected.size());
    });
    std::vector<int> numbers;
    for (const QString& line : lines)
        numbers.push_back(numberOf(line) - kFaultOffset);
    EXPECT_EQ(numbers, std::vector<int>(expected.begin(), expected.end())) << lines.join(u'\n').toStdString();
    EXPECT_EQ(answerBoxes(1000), 0);
}

INSTANTIATE_TEST_SUITE_P(Retries, FullFoldersTest, ::testing::Values(Retry::NextLine, Retry::Tick, Retry::Exit),
                         [](const ::testing::TestParamInfo<Retry>& info) {
                             switch (info.param) {
                             case Retry::NextLine:
                                 return "AtTheNextLine";
                             case Retry::Tick:
                                 return "AtTheClocksTick";
                             case Retry::Exit:
                                 return "AtExit";
                             }
                             return "";
                         });

} // namespace
