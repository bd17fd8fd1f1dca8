#pragma once

// The floor every report benchmark measures its writers against, in the same run: reading the log with the page
// cache warm into one reused buffer and finding its line ends with memchr, plus writing as many files of as many
// bytes as the writer's report files hold, each synced to the disk before it is closed (a writer syncs each report
// file it puts in place, so that a report survives a power cut). A writer meets its goal when it takes at most
// `goal` times that floor.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace benchfloor {

inline double seconds(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e9;
}

/** The best of `runs` timings of `work`, in seconds. */
inline double bestOf(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, seconds(t));
    }
    return best;
}

/** Reads the log into a reused 1 MiB buffer and counts its line ends with memchr; the best of three. */
inline double logScanSeconds(const QString& logPath, qint64* linesOut = nullptr)
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 lines = 0;
    const double best = bestOf(3, [&] {
        QFile file(logPath);
        lines = 0;
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (qint64 got; (got = file.read(buffer.data(), buffer.size())) > 0;) {
            const char* p = buffer.constData();
            const char* end = p + got;
            while (const void* nl = std::memchr(p, '\n', size_t(end - p))) {
                ++lines;
                p = static_cast<const char*>(nl) + 1;
            }
        }
    });
    if (linesOut)
        *linesOut = lines;
    return best;
}

/** What the floor adds for the writing: each file's bytes written in 1 MiB writes and synced, then closed. */
inline const char* const kWriteFloorText = "the floor: the log read and split at its line ends, plus the report files' "
                                           "sizes written and synced (fdatasync) file by file";

/** Writes one new file in `dir` of each size of `sizes` in 1 MiB writes, each synced and closed; one timing. */
inline bool writeSynced(const QString& dir, const QList<qint64>& sizes)
{
    const QByteArray chunk(1 << 20, 'x');
    const QString path = dir + QStringLiteral("/floor.tmp");
    for (const qint64 bytes : sizes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (qint64 left = bytes; left > 0; left -= chunk.size())
            file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
        file.flush();
        ::fdatasync(file.handle());
        file.close();
        QFile::remove(path);
    }
    return true;
}

/** writeSynced's time, the best of three. */
inline double writeSeconds(const QString& dir, const QList<qint64>& sizes)
{
    return bestOf(3, [&] { writeSynced(dir, sizes); });
}

/** The sizes of the report files, one per file. */
inline QList<qint64> fileSizes(const QStringList& paths)
{
    QList<qint64> sizes;
    for (const QString& p : paths)
        sizes.append(QFileInfo(p).size());
    return sizes;
}

/** The bytes the report files hold. */
inline qint64 fileBytes(const QStringList& paths)
{
    qint64 total = 0;
    for (const qint64 size : fileSizes(paths))
        total += size;
    return total;
}

/** The floor of a writer whose report files are `paths`: the log's scan plus writing and syncing files as large. */
inline double floorSeconds(const QString& logPath, const QString& dir, const QStringList& paths)
{
    return logScanSeconds(logPath) + writeSeconds(dir, fileSizes(paths));
}

/** The peak resident memory of the process so far, in MB. */
inline double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/** One line: the figure, the floor, their ratio, the goal, and MISSED beside a goal that was missed. */
inline bool printFigure(const char* what, double figure, double floor, double goal = 2.0)
{
    const double ratio = floor > 0 ? figure / floor : 0;
    const bool met = floor > 0 && ratio <= goal;
    std::printf("%-44s %8.3f s   floor %8.3f s   ratio %5.2f   goal <= %.1f x floor%s\n", what, figure, floor, ratio,
                goal, met ? "" : "   MISSED");
    std::fflush(stdout);
    return met;
}

} // namespace benchfloor

// The individual report's floor: awk copying each line of the log into two files, both then synced.
#include <QProcess>
#include <QStandardPaths>

namespace benchfloor {

/** The awk found on the path (mawk first, the quickest), or empty when there is none. */
inline QString awkProgram()
{
    for (const char* name : {"mawk", "gawk", "awk"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

/** Syncs the file at `path` to the disk; false when it cannot be opened. */
inline bool syncFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    ::fdatasync(file.handle());
    return true;
}

/**
 * `awk` writing each line of the log to two files in `dir`, then both synced as a writer syncs its files; the best
 * of three, or -1 when awk fails. `awkAlone`, when given, gets the best time of awk without the syncs.
 */
inline double awkTwoFilesSeconds(const QString& awk, const QString& logPath, const QString& dir,
                                 double* awkAlone = nullptr)
{
    const QString one = dir + QStringLiteral("/awk1.tmp");
    const QString two = dir + QStringLiteral("/awk2.tmp");
    bool ok = true;
    double alone = 1e30;
    const double best = bestOf(3, [&] {
        QElapsedTimer t;
        t.start();
        QProcess process;
        process.start(awk, {QStringLiteral("-v"), QStringLiteral("one=") + one, QStringLiteral("-v"),
                            QStringLiteral("two=") + two, QStringLiteral("{ print > one; print > two }"), logPath});
        ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 &&
             ok;
        alone = std::min(alone, seconds(t));
        ok = syncFile(one) && syncFile(two) && ok;
    });
    QFile::remove(one);
    QFile::remove(two);
    if (awkAlone)
        *awkAlone = alone;
    return ok ? best : -1;
}

} // namespace benchfloor

// The records combine and the log sort: GNU sort over the same files, in the C locale, started by the bench.
#include <QProcess>
#include <QProcessEnvironment>

#include <fcntl.h>

namespace benchfloor {

/** The combine and the log sort each meet their goal at most this many times GNU sort's time. */
inline constexpr double kCombineGoal = 1.5;
inline constexpr double kLogSortGoal = 1.5;
/** The combine's peak resident memory must stay below this. */
inline constexpr double kCombinePeakGoalMegabytes = 300.0;

/** Runs `program` with `arguments` in the C locale and waits for it; false when it did not run or failed. */
inline bool runInCLocale(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

/** Runs GNU sort with `arguments` in the C locale and waits for it; false when it did not run or failed. */
inline bool gnuSort(const QStringList& arguments)
{
    // One thread, as the program's own work runs: sort's default spreads over the cores, which made the ratio
    // depend on the machine's core count.
    return runInCLocale(QStringLiteral("sort"), QStringList{QStringLiteral("--parallel=1")} + arguments);
}

/**
 * GNU sort merging `inputs` into `output` in the C locale, in large blocks as the log sort reads and writes: by
 * default its merge reads its inputs and writes its output 4 KiB at a time (some 50,000 calls for 100 MB, which
 * double its time), so its output goes through a 64 KiB buffer (stdbuf) and its inputs through a 16 MiB one (-S).
 * Larger blocks do not make it faster here: 1 MiB output writes made its time vary from 0.08 s to 0.6 s from run to
 * run, and a larger -S costs more in fresh pages than it saves in reads.
 */
inline bool gnuSortMerge(const QString& output, const QStringList& inputs)
{
    return runInCLocale(QStringLiteral("stdbuf"),
                        QStringList{QStringLiteral("-o64K"), QStringLiteral("sort"), QStringLiteral("-S"),
                                    QStringLiteral("16M"), QStringLiteral("-m"), QStringLiteral("-o"), output} +
                            inputs);
}

/** Syncs the folder `dir`, as a rename or a removal in it is made to last. */
inline bool syncFolder(const QString& dir)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

/** Writes `bytes` to a new file `path` in 1 MiB writes and syncs it (fsync). */
inline bool writeFileSynced(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return false;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += 1 << 20) {
        const qsizetype n = std::min<qsizetype>(bytes.size() - at, 1 << 20);
        ok = file.write(bytes.constData() + at, n) == n;
    }
    return ok && ::fsync(file.handle()) == 0;
}

/**
 * The floor of the log sort, station by station, with the same reads, writes, syncs and removals as the sort:
 * `sort -m` (gnuSortMerge) of the last output and the station's log into a new file, synced (fsync) with its folder;
 * the station's lines written from memory to its history (`histories`, the station log's bytes as it was read) and
 * synced; the station's log removed and its folder synced; and, from the third station on, the output before the last
 * one removed, as the sort keeps only the collected log before its last merge ("log1.txt").
 */
inline double logMergeFloorSeconds(const QString& collected, const QStringList& stationLogs,
                                   const QList<QByteArray>& stationBytes, const QStringList& histories,
                                   const QString& dir, bool* ok = nullptr)
{
    const auto output = [&dir](qsizetype k) { return dir + QStringLiteral("/floor-merge%1.tmp").arg(k); };
    QElapsedTimer t;
    t.start();
    bool good = true;
    QString input = collected;
    for (qsizetype k = 0; k < stationLogs.size(); ++k) {
        good = gnuSortMerge(output(k), {input, stationLogs[k]}) && good;
        good = syncFile(output(k)) && syncFolder(dir) && good;
        good = writeFileSynced(histories[k], stationBytes[k]) && good;
        const QString stationFolder = QFileInfo(stationLogs[k]).absolutePath();
        good = QFile::remove(stationLogs[k]) && syncFolder(stationFolder) && good;
        if (k >= 2)
            good = QFile::remove(output(k - 2)) && good;
        input = output(k);
    }
    const double took = seconds(t);
    for (qsizetype k = 0; k < stationLogs.size(); ++k)
        QFile::remove(output(k));
    if (ok)
        *ok = good;
    return took;
}

/** The floor of combining records files: `sort -s -f -u` of all of them into one file. */
inline double combineFloorSeconds(const QStringList& files, const QString& output, bool* ok = nullptr)
{
    QElapsedTimer t;
    t.start();
    const bool good = gnuSort(
        QStringList{QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-u"), QStringLiteral("-o"), output} +
        files);
    const double took = seconds(t);
    QFile::remove(output);
    if (ok)
        *ok = good;
    return took;
}

/** Peak memory beside its goal, with MISSED when it is over. */
inline bool printPeak(const char* what, double megabytes, double goalMegabytes)
{
    const bool met = megabytes > 0 && megabytes < goalMegabytes;
    std::printf("%-44s %8.1f MB peak   goal < %.0f MB%s\n", what, megabytes, goalMegabytes, met ? "" : "   MISSED");
    std::fflush(stdout);
    return met;
}

} // namespace benchfloor

// The records benches' floor: the file's bytes read whole and split at their line ends.
#include <QByteArrayView>
#include <vector>

namespace benchfloor {

/** Reads the file whole and splits it into line views (CR LF or LF); one timing, in seconds. */
inline double recordsReadSeconds(const QString& path, qsizetype* linesOut = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    std::vector<QByteArrayView> views;
    const char* d = bytes.constData();
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const void* lf = std::memchr(d + pos, '\n', static_cast<size_t>(bytes.size() - pos));
        const qsizetype end = lf ? static_cast<const char*>(lf) - d : bytes.size();
        views.emplace_back(d + pos, (end > pos && d[end - 1] == '\r') ? end - pos - 1 : end - pos);
        pos = end + 1;
    }
    if (linesOut)
        *linesOut = static_cast<qsizetype>(views.size());
    return seconds(timer);
}

/**
 * The same read and split into memory kept from one read to the next, as a re-read reuses the table it replaces:
 * the file's bytes into one buffer and the line views into one vector, both reused.
 */
class ReusedRecordsRead {
public:
    double seconds(const QString& path, qsizetype* linesOut = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const qint64 size = file.size();
        if (m_bytes.size() < size)
            m_bytes.resize(size);
        const qint64 got = file.read(m_bytes.data(), size);
        if (got != size)
            return -1;
        m_views.clear();
        const char* d = m_bytes.constData();
        qsizetype pos = 0;
        while (pos < got) {
            const void* lf = std::memchr(d + pos, '\n', static_cast<size_t>(got - pos));
            const qsizetype end = lf ? static_cast<const char*>(lf) - d : got;
            m_views.emplace_back(d + pos, (end > pos && d[end - 1] == '\r') ? end - pos - 1 : end - pos);
            pos = end + 1;
        }
        if (linesOut)
            *linesOut = static_cast<qsizetype>(m_views.size());
        return benchfloor::seconds(timer);
    }

private:
    QByteArray m_bytes;
    std::vector<QByteArrayView> m_views;
};

} // namespace benchfloor

// The tester reply's floor: the same exchange as the station's, with a thread that puts a line on disk with one
// synced append and then answers.
#include <atomic>
#include <chrono>
#include <thread>

#include <poll.h>
#include <pty.h>
#include <termios.h>

namespace benchfloor {

/** The steady clock in nanoseconds. */
inline qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline bool waitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Writes a line at `fd`: its first characters, a quiet time, the last one; then waits for one byte back. False
// when nothing came back within a second; else `lastSentNs` and `answeredNs` hold when the last character was
// written and when the byte was read.
inline bool timeLine(int fd, const QByteArray& line, std::chrono::milliseconds beforeLast, qint64& lastSentNs,
                     qint64& answeredNs)
{
    if (::write(fd, line.constData(), size_t(line.size() - 1)) != line.size() - 1)
        return false;
    std::this_thread::sleep_for(beforeLast);
    lastSentNs = nowNs();
    if (::write(fd, line.constData() + line.size() - 1, 1) != 1 || !waitReadable(fd, 1000))
        return false;
    char reply = 0;
    if (::read(fd, &reply, 1) != 1)
        return false;
    answeredNs = nowNs();
    return true;
}

/** Appends `record` to the file at `path` and syncs it: open, one write, fsync, close. False when a step failed. */
inline bool appendSynced(const QByteArray& path, const QByteArray& record)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, record.constData(), size_t(record.size())) == record.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

// The floor's far end: a pseudo-terminal whose other side a thread reads; once it holds a line, it appends `record`
// to the file at `appendPath` with one synced append (appendSynced), as the station puts a judged test on disk before
// its result byte, and then answers.
class AppendThenAnswer {
public:
    AppendThenAnswer(const QByteArray& line, const QString& appendPath, const QByteArray& record)
    {
        if (::openpty(&m_near, &m_far, nullptr, nullptr, nullptr) != 0)
            return;
        termios raw{};
        ::tcgetattr(m_far, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_far, TCSANOW, &raw);
        m_thread = std::thread([this, lineSize = line.size(), path = QFile::encodeName(appendPath), record] {
            char buffer[256];
            qsizetype held = 0;
            while (waitReadable(m_far, 60000)) {
                const ssize_t got = ::read(m_far, buffer, sizeof buffer);
                if (got <= 0)
                    break;
                held += got;
                if (held >= lineSize) {
                    held = 0;
                    if (!appendSynced(path, record)) {
                        m_failed = true;
                        break;
                    }
                    if (::write(m_far, "P", 1) != 1)
                        break;
                }
            }
        });
    }
    ~AppendThenAnswer()
    {
        if (m_near >= 0)
            ::close(m_near);
        if (m_thread.joinable())
            m_thread.join();
        if (m_far >= 0)
            ::close(m_far);
    }
    AppendThenAnswer(const AppendThenAnswer&) = delete;
    AppendThenAnswer& operator=(const AppendThenAnswer&) = delete;

    int fd() const { return m_near; }
    /** Whether an append failed (the thread then stopped answering). */
    bool failed() const { return m_failed; }

private:
    int m_near = -1;
    int m_far = -1;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

} // namespace benchfloor

// Each writer's figure is its first call in a fresh process: a child of the bench that has loaded what it needs
// untimed, then times the call alone and prints the seconds. Its floor runs in a fresh process too, and the two
// take turns, so that a busy machine weighs on both alike.
#include <QCoreApplication>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringView>

#include <string>
#include <unordered_map>
#include <vector>

namespace benchfloor {

/** What this process has read through read calls so far (rchar of /proc/self/io), in bytes; -1 when unknown. */
inline qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

/** A child's run: the seconds it timed, the bytes its timed work read, and its whole process from start to end. */
struct ChildRun {
    double seconds = -1;
    qint64 bytesRead = -1;
    double processSeconds = -1;
};

/** Runs this bench again with `arguments`; what the child printed (bytes read, then seconds on its last line). */
inline ChildRun childRun(const QStringList& arguments)
{
    ChildRun out;
    QElapsedTimer whole;
    whole.start();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return out;
    out.processSeconds = seconds(whole);
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const double took = lines.isEmpty() ? -1 : lines.last().trimmed().toDouble(&ok);
    out.seconds = ok ? took : -1;
    if (lines.size() >= 2)
        out.bytesRead = lines[lines.size() - 2].trimmed().toLongLong();
    return out;
}

/** Runs this bench again with `arguments`; the seconds the child printed on its last line, -1 when it failed. */
inline double childSeconds(const QStringList& arguments)
{
    return childRun(arguments).seconds;
}

/**
 * The child's side: times `work` alone and prints the bytes it read, then the seconds; exit code 1 when the work
 * failed.
 */
inline int printChildSeconds(const std::function<bool()>& work)
{
    const qint64 readBefore = bytesReadSoFar();
    QElapsedTimer t;
    t.start();
    const bool ok = work();
    const double took = seconds(t);
    const qint64 readAfter = bytesReadSoFar();
    std::printf("%lld\n%.6f\n", static_cast<long long>(readBefore < 0 || readAfter < 0 ? -1 : readAfter - readBefore),
                took);
    return ok ? 0 : 1;
}

/** A whole process of `program`, its output into `outputPath`, in the C locale, started and waited for here. */
inline double processSeconds(const QString& program, const QStringList& arguments, const QString& outputPath)
{
    QElapsedTimer t;
    t.start();
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(outputPath);
    process.start(program, arguments);
    const bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit;
    return ok ? seconds(t) : -1;
}

/** The medians of a figure and its floor timed in turns, and the median of their ratio. */
struct Pairs {
    double figure = 0;
    double floor = 0;
    double ratio = 0;
    bool ok = true;
};

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

/** `pairs` timings of `figure` and then `floor`, taken in turns; a timing below 0 is a failure. */
inline Pairs alternate(int pairs, const std::function<double()>& figure, const std::function<double()>& floor)
{
    std::vector<double> figures, floors, ratios;
    Pairs out;
    for (int k = 0; k < pairs; ++k) {
        const double a = figure();
        const double b = floor();
        out.ok = out.ok && a >= 0 && b > 0;
        figures.push_back(a);
        floors.push_back(b);
        ratios.push_back(b > 0 ? a / b : 0);
    }
    out.figure = median(figures);
    out.floor = median(floors);
    out.ratio = median(ratios);
    return out;
}

/** One line: the medians of figure and floor, the median ratio, the goal, and MISSED beside a missed goal. */
inline bool printPairs(const char* what, const Pairs& p, double goal)
{
    const bool met = p.ok && p.ratio <= goal;
    std::printf("%-46s %8.3f s   floor %8.3f s   ratio %5.2f   goal <= %.1f x floor%s%s\n", what, p.figure, p.floor,
                p.ratio, goal, met ? "" : "   MISSED", p.ok ? "" : " (FAILED)");
    std::fflush(stdout);
    return met;
}

/**
 * Each line of the log to `onLine`, read in 1 MiB blocks and split with memchr (LF ends a line); with `bytes` not
 * below 0, only the log's first `bytes` bytes (what a writer that stops early reads).
 */
template <typename OnLine> inline bool forEachLogLine(const QString& logPath, OnLine&& onLine, qint64 bytes = -1)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qsizetype kept = 0;
    qint64 left = bytes < 0 ? file.size() : bytes;
    for (;;) {
        const qint64 got = left > 0 ? file.read(buffer.data() + kept, std::min<qint64>(buffer.size() - kept, left)) : 0;
        if (got <= 0)
            break;
        left -= got;
        const char* p = buffer.constData();
        const char* end = p + kept + got;
        while (const void* nl = std::memchr(p, '\n', size_t(end - p))) {
            onLine(QByteArrayView(p, static_cast<const char*>(nl) - p));
            p = static_cast<const char*>(nl) + 1;
        }
        kept = end - p;
        std::memmove(buffer.data(), p, size_t(kept));
    }
    if (kept > 0)
        onLine(QByteArrayView(buffer.constData(), kept));
    return true;
}

/** The sizes given a floor child, as its arguments. */
inline QStringList sizeArguments(const QList<qint64>& sizes)
{
    QStringList out;
    for (const qint64 size : sizes)
        out << QString::number(size);
    return out;
}

inline QList<qint64> sizesFromArguments(const QStringList& arguments)
{
    QList<qint64> out;
    for (const QString& a : arguments)
        out << a.toLongLong();
    return out;
}

/** The raw scan's floor: every line of the bytes read found, then files of the report's sizes written and synced. */
inline bool rawScanFloor(const QString& logPath, const QString& dir, const QList<qint64>& sizes, qint64 bytes = -1)
{
    qint64 lines = 0;
    return forEachLogLine(
               logPath, [&lines](QByteArrayView) { ++lines; }, bytes) &&
           lines > 0 && writeSynced(dir, sizes);
}

/** Appends a field's bytes, its blanks trimmed, to `to`, folded to lower case (A to Z). */
inline void appendFoldedField(std::string& to, QByteArrayView bytes)
{
    const char* from = bytes.data();
    const char* end = from + bytes.size();
    while (from < end && *from == ' ')
        ++from;
    while (end > from && end[-1] == ' ')
        --end;
    for (; from < end; ++from)
        to += (*from >= 'A' && *from <= 'Z') ? char(*from + 32) : *from;
}

/** A log line's first five fields (name, ID, date, time and the rest), split at its first four commas. */
struct LogLineFields {
    QByteArrayView lastName, firstName, id, date, time;
};

inline bool splitLogLine(QByteArrayView line, LogLineFields& out)
{
    qsizetype at[4];
    qsizetype from = 0;
    for (qsizetype& comma : at) {
        comma = line.indexOf(',', from);
        if (comma < 0)
            return false;
        from = comma + 1;
    }
    out.lastName = line.first(at[0]);
    out.firstName = line.sliced(at[0] + 1, at[1] - at[0] - 1);
    out.id = line.sliced(at[1] + 1, at[2] - at[1] - 1);
    out.date = line.sliced(at[2] + 1, at[3] - at[2] - 1).trimmed();
    out.time = line.sliced(at[3] + 1).first(std::min<qsizetype>(9, line.size() - at[3] - 1)).trimmed();
    return true;
}

/**
 * The join's floor: the names of `names` folded into a std::unordered_map of their bytes (built as the writer builds
 * its index), then each line of the log's first `bytes` bytes split at its first four commas, and the name of each
 * line that `counts` (by its date and time fields) folded into one reused key and looked up; then files of the
 * report's sizes written and synced.
 */
inline bool nameJoinFloor(const QString& logPath, const QString& dir, const QList<qint64>& sizes,
                          const std::vector<QString>& names, qint64 bytes,
                          const std::function<bool(QByteArrayView date, QByteArrayView time)>& counts)
{
    std::unordered_map<std::string, int> index;
    index.reserve(names.size());
    std::string key;
    for (size_t i = 0; i < names.size(); ++i) {
        key.clear();
        appendFoldedField(key, names[i].toLatin1());
        index.emplace(key, int(i));
    }
    qint64 found = 0;
    LogLineFields f;
    const bool read = forEachLogLine(
        logPath,
        [&](QByteArrayView line) {
            if (!splitLogLine(line, f) || !counts(f.date, f.time))
                return;
            key.clear();
            appendFoldedField(key, f.lastName);
            key += ", ";
            appendFoldedField(key, f.firstName);
            found += index.count(key);
        },
        bytes);
    return read && found > 0 && writeSynced(dir, sizes);
}

} // namespace benchfloor
