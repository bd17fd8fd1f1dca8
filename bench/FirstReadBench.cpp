// The first read of the records file in a process that has done nothing else: the table's slots made, the file
// of 100,000 employees read and the name list filled, as a station's start-up does. Each run is a fresh child
// process (this program started again with an argument), so that no run finds memory an earlier one touched.
// The floor, in a fresh child as well, is the file's bytes read whole and split at their line ends.
#include "BenchFloor.h"
#include "NamesFileMaker.h"
#include "records/NamesFile.h"
#include "records/Program.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kRecords = 100000;
constexpr int kRuns = 7;
constexpr double kGoalSeconds = 0.25;
const char* const kChildRead = "--child-read";
const char* const kChildFloor = "--child-floor";

// In the child: the one timing, printed alone on stdout.
int childRun(const char* mode, const QString& path)
{
    double seconds = -1;
    if (std::strcmp(mode, kChildFloor) == 0) {
        seconds = benchfloor::recordsReadSeconds(path);
    } else {
        program().settings.NamesPath = path;
        QElapsedTimer timer;
        timer.start();
        EnsureNameCapacity();
        const bool ok = ReadNamesFile() && program().table.NameCount == kRecords;
        seconds = ok ? benchfloor::seconds(timer) : -1;
    }
    std::printf("%.6f\n", seconds);
    return seconds < 0 ? 1 : 0;
}

double inChild(const QString& self, const char* mode, const QString& path)
{
    QProcess child;
    child.start(self, {QString::fromLatin1(mode), path});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = child.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3)
        return childRun(argv[1], QString::fromLocal8Bit(argv[2]));

    QTemporaryDir dir;
    const QString path = dir.filePath("Names.txt");
    if (!benchnames::writeFile(path, benchnames::makeFile(kRecords))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    // The file in the page cache, as a station that has just written or copied it finds it.
    benchfloor::recordsReadSeconds(path);

    std::vector<double> reads;
    std::vector<double> floors;
    for (int i = 0; i < kRuns; ++i) {
        floors.push_back(inChild(self, kChildFloor, path));
        reads.push_back(inChild(self, kChildRead, path));
        if (reads.back() < 0 || floors.back() < 0) {
            std::fprintf(stderr, "a child run failed\n");
            return 1;
        }
    }
    std::printf("first records read in a fresh process (%d records, slots made and list filled), %d runs:\n", kRecords,
                kRuns);
    for (int i = 0; i < kRuns; ++i)
        std::printf("  run %d: %.3f s   floor %.3f s\n", i + 1, reads[size_t(i)], floors[size_t(i)]);
    const double worst = *std::max_element(reads.begin(), reads.end());
    const double worstFloor = *std::max_element(floors.begin(), floors.end());
    const double bestFloor = *std::min_element(floors.begin(), floors.end());
    const bool met = worst < kGoalSeconds;
    std::printf("%-44s %8.3f s   floor %8.3f s   ratio %5.2f   goal < %.2f s in every run%s\n",
                "first read, worst of the runs", worst, bestFloor, worst / bestFloor, kGoalSeconds,
                met ? "" : "   MISSED");
    std::printf("(the floor: the file read whole and split at its line ends in a fresh process; worst %.3f s)\n",
                worstFloor);
    return met ? 0 : 2;
}
