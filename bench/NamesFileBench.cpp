// The employee records file at full size: 100,000 records, each with its 372 attendance letters.
#include "BenchFloor.h"
#include "NamesFileMaker.h"
#include "records/NamesFile.h"
#include "records/Program.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>

namespace {

constexpr int kRecords = 100000;

QByteArray makeFile(int variant)
{
    return benchnames::makeFile(kRecords, variant);
}

// Reading the file's bytes and splitting its lines, the least any reader must do.
double baselineSeconds(const QString& path, qsizetype& lines)
{
    return benchfloor::recordsReadSeconds(path, &lines);
}

long statusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t keyLength = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, keyLength, key) == 0)
            return std::stol(line.substr(keyLength + 1));
    return -1;
}

// What touching memory never used before costs on this machine in ordinary 4 KB pages.
double freshMemorySeconds(size_t bytes)
{
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return -1;
    QElapsedTimer timer;
    timer.start();
    std::memset(memory, 1, bytes);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    munmap(memory, bytes);
    return seconds;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    return benchnames::writeFile(path, bytes);
}

// The re-read of a file in which every record changed, at `records` records: the best of three reads that each
// alternate between two variants, and the floor of the same file's read and split.
struct ChangedRead {
    double seconds = 0;
    double floor = 0;
};
ChangedRead changedReadAt(const QTemporaryDir& dir, int records)
{
    const QString a = dir.filePath(QStringLiteral("ScaleA.txt"));
    const QString b = dir.filePath(QStringLiteral("ScaleB.txt"));
    ChangedRead out;
    if (!writeFile(a, benchnames::makeFile(records, 0)) || !writeFile(b, benchnames::makeFile(records, 1)))
        return out;
    program().settings.NamesPath = a;
    ReadNamesFile();
    double best = 1e9;
    for (int i = 0; i < 4; ++i) {
        program().settings.NamesPath = i % 2 ? a : b;
        QElapsedTimer timer;
        timer.start();
        ReadNamesFile();
        best = std::min(best, benchfloor::seconds(timer));
    }
    out.seconds = best;
    out.floor = 1e9;
    benchfloor::ReusedRecordsRead floor;
    floor.seconds(a);
    for (int i = 0; i < 3; ++i)
        out.floor = std::min(out.floor, floor.seconds(b));
    return out;
}

// The program's memory is measured in a process of its own, which holds no floor's buffers: it makes the table's
// slots and does the reads that the timed figures do, in the same order, and prints what it holds.
const char* const kMemoryChild = "--memory-child";

/** The child's side: VmRSS after the first read, then VmRSS and VmHWM after the reads of changed files, in KB. */
int memoryChild(const QString& path, const QString& changedPath)
{
    program().settings.NamesPath = path;
    EnsureNameCapacity();
    bool ok = ReadNamesFile();
    const long first = statusKb("VmRSS:");
    for (int i = 0; i < 3; ++i)
        ok = ReadNamesFile() && ok;
    for (int i = 0; i < 5; ++i) {
        program().settings.NamesPath = i % 2 ? path : changedPath;
        ok = ReadNamesFile() && ok;
    }
    std::printf("%ld %ld %ld\n", first, statusKb("VmRSS:"), statusKb("VmHWM:"));
    return ok ? 0 : 1;
}

struct Resident {
    double firstRead = -1; // MB
    double afterChanged = -1;
    double peak = -1;
};

Resident residentInChild(const QString& path, const QString& changedPath)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kMemoryChild), path, changedPath});
    Resident out;
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return out;
    const QList<QByteArray> kb = child.readAllStandardOutput().simplified().split(' ');
    if (kb.size() == 3) {
        out.firstRead = kb[0].toDouble() / 1024.0;
        out.afterChanged = kb[1].toDouble() / 1024.0;
        out.peak = kb[2].toDouble() / 1024.0;
    }
    return out;
}

template <typename F> double bestOf(int runs, F&& run)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], kMemoryChild) == 0)
        return memoryChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QTemporaryDir dir;
    const QString path = dir.filePath("Names.txt");
    const QString changedPath = dir.filePath("Changed.txt");
    if (!writeFile(path, makeFile(0)) || !writeFile(changedPath, makeFile(1))) {
        std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    program().settings.NamesPath = path;
    QElapsedTimer capacityTimer;
    capacityTimer.start();
    EnsureNameCapacity();
    const double capacity = static_cast<double>(capacityTimer.nsecsElapsed()) / 1e9;

    qsizetype lines = 0;
    const double firstBaseline = baselineSeconds(path, lines);
    const double baseline = bestOf(3, [&] { baselineSeconds(path, lines); });
    bool ok = true;
    // The first read fills memory never touched before; later reads reuse what the table they replace held.
    const double firstRead = bestOf(1, [&] { ok = ReadNamesFile() && ok; });
    const double read = bestOf(3, [&] { ok = ReadNamesFile() && ok; });
    // Every record differs from the table's, so nothing is shared: the worst case for time and memory.
    // Figure and floor alternately, each pair on the file that the figure reads.
    // The floor reuses its memory from one read to the next, as the re-read reuses the table it replaces.
    benchfloor::ReusedRecordsRead reusedFloor;
    reusedFloor.seconds(path);
    benchnames::Pairs changedPairs;
    for (int i = 0; i < 5; ++i) {
        const QString& next = i % 2 ? path : changedPath;
        program().settings.NamesPath = next;
        const double figure = bestOf(1, [&] { ok = ReadNamesFile() && ok; });
        changedPairs.add(figure, reusedFloor.seconds(next));
    }
    const double changed = benchnames::median(changedPairs.figures);
    std::printf("records read: %d of %d (%s)\n", program().table.NameCount, kRecords, ok ? "ok" : "FAILED");
    std::printf("EnsureNameCapacity (room for %d records): %.3f s\n", kNameCapacity + 1, capacity);
    std::printf("read bytes and split %lld lines: %.3f s (%.3f s the first time)\n", static_cast<long long>(lines),
                baseline, firstBaseline);
    const auto missed = [](bool met) { return met ? "" : "   MISSED"; };
    constexpr double kReadTarget = 0.5;
    std::printf("ReadNamesFile, first read:             %.3f s   target < 0.500 s%s\n", firstRead,
                missed(firstRead < kReadTarget));
    std::printf("ReadNamesFile, file unchanged:         %.3f s   target < 0.500 s%s\n", read,
                missed(read < kReadTarget));
    std::printf("ReadNamesFile, every record changed:   %.3f s   target < 0.500 s%s\n", changed,
                missed(changed < kReadTarget));
    constexpr double kTimesBaseline = 10.0;
    std::printf("ReadNamesFile / bytes and lines: %.1f x unchanged, %.1f x every record changed, first read %.1f x "
                "the first bytes and lines   target <= 10 x%s\n",
                read / baseline, changed / baseline, firstRead / firstBaseline,
                missed(read / baseline <= kTimesBaseline && changed / baseline <= kTimesBaseline &&
                       firstRead / firstBaseline <= kTimesBaseline));
    constexpr double kChangedGoal = 8.0;
    std::printf("records re-read, every record changed, 5 pairs (the floor: the same file read and split at its line "
                "ends):\n");
    changedPairs.print("records re-read, every record changed", kChangedGoal);

    const Resident resident = residentInChild(path, changedPath);
    ok = resident.peak > 0 && ok;
    constexpr double kFirstReadMegabytes = 150.0;
    constexpr double kTableMegabytes = 200.0;
    std::printf("the program's memory, in a process of its own that makes the slots and does the same reads:\n");
    std::printf("resident after the first read of %d records: %.1f MB   target <= %.0f MB%s\n", kRecords,
                resident.firstRead, kFirstReadMegabytes, missed(resident.firstRead <= kFirstReadMegabytes));
    std::printf("resident after the reads of changed files: %.1f MB, peak %.1f MB (the table replaced is held until "
                "the new one is complete)   target < %.0f MB%s\n",
                resident.afterChanged, resident.peak, kTableMegabytes,
                missed(resident.afterChanged > 0 && resident.afterChanged < kTableMegabytes));

    // The same records with CR alone as line end: the floor is the read of the CR LF file in the same run.
    {
        QByteArray crOnly = makeFile(0);
        crOnly.replace("\r\n", "\r");
        const QString crPath = dir.filePath("CrOnly.txt");
        if (!writeFile(crPath, crOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(crPath));
            return 1;
        }
        program().settings.NamesPath = crPath;
        const double crRead = bestOf(3, [&] { ok = ReadNamesFile() && ok; });
        program().settings.NamesPath = path;
        const double crlfRead = bestOf(3, [&] { ok = ReadNamesFile() && ok; });
        constexpr double kGoal = 1.5;
        const double ratio = crRead / crlfRead;
        std::printf("ReadNamesFile, CR alone as line end: %.3f s, floor %.3f s (the same records with CR LF), ratio "
                    "%.2f, goal ratio <= %.1f%s\n",
                    crRead, crlfRead, ratio, kGoal, missed(ratio <= kGoal));
    }

    const double write = bestOf(3, [&] { ok = WriteNamesFile() && ok; });
    std::printf("WriteNamesFile: %.3f s   target < 0.500 s (%s)%s\n", write, ok ? "ok" : "FAILED",
                missed(write < kReadTarget));

    // The re-read grows with the records, not faster: the time per record at a tenth of the table and at all of it.
    {
        const ChangedRead small = changedReadAt(dir, kRecords / 10);
        const ChangedRead full = changedReadAt(dir, kRecords);
        const double perSmall = small.seconds / (kRecords / 10) * 1e6;
        const double perFull = full.seconds / kRecords * 1e6;
        constexpr double kLinearGoal = 1.5;
        std::printf("records re-read, every record changed, %d records: %.4f s (%.2f us a record), floor %.4f s, "
                    "ratio %.2f\n",
                    kRecords / 10, small.seconds, perSmall, small.floor, small.seconds / small.floor);
        std::printf("records re-read, every record changed, %d records: %.4f s (%.2f us a record), floor %.4f s, "
                    "ratio %.2f\n",
                    kRecords, full.seconds, perFull, full.floor, full.seconds / full.floor);
        const double growth = perFull / perSmall;
        std::printf("time per record at %d against %d records: %.2f   goal <= %.1f (linear)%s\n", kRecords,
                    kRecords / 10, growth, kLinearGoal, growth <= kLinearGoal ? "" : "   MISSED");
        program().settings.NamesPath = path;
    }

    ReadNamesFile();
    namesFileActivity() = {};
    constexpr int kTicks = 1000;
    const double ticks = bestOf(1, [&] {
        for (int i = 0; i < kTicks; ++i)
            ReloadNamesFileIfChanged();
    });
    const NamesFileActivity& activity = namesFileActivity();
    std::printf("ReloadNamesFileIfChanged, file unchanged: %.2f file-status calls and %.2f reads per call "
                "(%.1f us)   target 1 and 0%s\n",
                double(activity.statCalls) / kTicks, double(activity.reads) / kTicks, ticks / kTicks * 1e6,
                missed(activity.statCalls == kTicks && activity.reads == 0));
    std::printf("touching 100 MB of memory never used before, in 4 KB pages, costs %.3f s on this machine\n",
                freshMemorySeconds(size_t(100) << 20));
    return ok ? 0 : 1;
}
