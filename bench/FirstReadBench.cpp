// The first read of the records file in a process that has done nothing else: the table's slots made, the file
// of 100,000 employees read and the name list filled, as a station's start-up does. Each run is a fresh child
// process (this program started again with an argument), so that no run finds memory an earlier one touched.
// The floor, in a fresh child as well, is the file read in pieces into one reused buffer and every record's fields
// that the table keeps converted and kept: a text or number that repeats the row before taken from there, the
// other repeating texts from one lookup.
// Figure and floor run alternately; the ratio is the median of the pairs' ratios.
#include "NamesFileMaker.h"
#include "records/NamesFile.h"
#include "records/Program.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kRecords = 100000;
constexpr int kPairs = 5;
constexpr double kGoal = 1.5;
const char* const kChildRead = "--child-read";
const char* const kChildFloor = "--child-floor";

// In the child: the one timing, printed alone on stdout.
int childRun(const char* mode, const QString& path)
{
    double seconds = -1;
    if (std::strcmp(mode, kChildFloor) == 0) {
        qsizetype records = 0;
        seconds = benchnames::keptFieldsReadSeconds(path, &records);
        if (records != kRecords)
            seconds = -1;
    } else {
        program().settings.NamesPath = path;
        QElapsedTimer timer;
        timer.start();
        EnsureNameCapacity();
        const bool ok = ReadNamesFile() && program().table.NameCount == kRecords;
        seconds = ok ? static_cast<double>(timer.nsecsElapsed()) / 1e9 : -1;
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
    benchnames::keptFieldsReadSeconds(path);

    benchnames::Pairs pairs;
    for (int i = 0; i < kPairs; ++i) {
        const double figure = inChild(self, kChildRead, path);
        const double floor = inChild(self, kChildFloor, path);
        if (figure < 0 || floor < 0) {
            std::fprintf(stderr, "a child run failed\n");
            return 1;
        }
        pairs.add(figure, floor);
    }
    std::printf("first records read in a fresh process (%d records, slots made and list filled), %d pairs:\n", kRecords,
                kPairs);
    const bool met = pairs.print("first records read in a fresh process", kGoal);
    std::printf("(the floor: a fresh process that reads the file in 1 MiB pieces into one reused buffer and keeps "
                "each record's fields as the table does: its texts decoded from Windows-1252, numbers, dates and "
                "letters, each converted only where it differs from the row before)\n");
    return met ? 0 : 2;
}
