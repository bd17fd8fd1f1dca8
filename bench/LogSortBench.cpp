// The whole log sort of a collected log of 750,000 lines with one station log of 250,000 lines, and with four
// such stations, against GNU sort merging the same files (sort -m) in the same run. The sort also moves each
// station's lines into its history and syncs what it writes, so the floor writes, syncs and removes as much.
#include "BenchFloor.h"
#include "BenchLog.h"
#include "records/LogFile.h"
#include "setup/LogSort.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kCollectedLines = 750000;
constexpr int kStationLines = 250000;

/**
 * `count` log lines in time order, ten seconds apart from `first` on, offset by `phase` seconds so that logs made
 * with different phases interleave.
 */
QByteArray makeLog(int count, int phase, int nameBase)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(count) * 110);
    const TestReading pass = benchlog::passingReading();
    const TestReading fail = benchlog::failedReading();
    const QDateTime first(QDate(2005, 1, 3), QTime(6, 0));
    const qint64 step = qint64(kCollectedLines + kStationLines) * 10 / count;
    for (int i = 0; i < count; ++i) {
        const QDateTime at = first.addSecs(i * step + phase);
        const int who = nameBase + i % 5000;
        const QString line =
            formatLogRecord(QStringLiteral("Lastname%1, First%2").arg(who).arg(i % 97),
                            QStringLiteral("M1-") + QString::number(100000 + who), at, i % 50 == 0 ? fail : pass);
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct Case {
    const char* what;
    int stations;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QByteArray collected = makeLog(kCollectedLines, 0, 0);
    QList<QByteArray> stationLogs;
    for (int k = 0; k < 4; ++k)
        stationLogs.append(makeLog(kStationLines, 3 + k, 5000 * (k + 1)));
    std::printf("collected log %d lines (%.1f MB), station logs %d lines (%.1f MB) each\n", kCollectedLines,
                double(collected.size()) / 1e6, kStationLines, double(stationLogs[0].size()) / 1e6);
    std::printf("the floor: GNU sort -m (LC_ALL=C, 64 KiB output writes, -S 16M) of the same files, one merge per "
                "station in the same order, each output synced; each station's lines written to its history and "
                "synced, its log removed\n");
    std::fflush(stdout);

    const QString work = dir.filePath(QStringLiteral("work"));
    const auto station = [&](int k) { return work + QStringLiteral("/st%1").arg(k); };
    // Every run starts from the same files: the sort consumes the station logs and grows the histories.
    const auto prepare = [&](int stations) {
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        bool ok = writeFile(work + QStringLiteral("/log.txt"), collected);
        QByteArray list;
        for (int k = 0; k < stations; ++k) {
            QDir().mkpath(station(k));
            ok = writeFile(station(k) + QStringLiteral("/Log.txt"), stationLogs[k]) && ok;
            list += station(k).toLocal8Bit() + "\r\n";
        }
        return writeFile(work + QStringLiteral("/NetList.txt"), list) && ok;
    };

    bool ok = true;
    int missed = 0;
    const QString before = QDir::currentPath();
    for (const Case& c : {Case{"log sort, one station", 1}, Case{"log sort, four stations", 4}}) {
        double figure = 1e30;
        double floor = 1e30;
        for (int run = 0; run < 3; ++run) {
            if (!prepare(c.stations)) {
                std::fprintf(stderr, "cannot write the logs in %s\n", qPrintable(work));
                return 1;
            }
            QDir::setCurrent(work);
            QElapsedTimer t;
            t.start();
            LogSortRun().run();
            figure = std::min(figure, benchfloor::seconds(t));
            QDir::setCurrent(before);
            qint64 lines = 0;
            benchfloor::logScanSeconds(work + QStringLiteral("/log.txt"), &lines);
            ok = ok && lines >= kCollectedLines + qint64(c.stations) * kStationLines - c.stations;

            if (!prepare(c.stations))
                return 1;
            QStringList logs;
            QStringList histories;
            for (int k = 0; k < c.stations; ++k) {
                logs.append(station(k) + QStringLiteral("/Log.txt"));
                histories.append(station(k) + QStringLiteral("/LogHist.txt"));
            }
            bool sorted = false;
            floor = std::min(floor,
                             benchfloor::logMergeFloorSeconds(work + QStringLiteral("/log.txt"), logs,
                                                              stationLogs.first(c.stations), histories, work, &sorted));
            ok = ok && sorted;
        }
        if (!benchfloor::printFigure(c.what, figure, floor, benchfloor::kLogSortGoal))
            ++missed;
    }
    QDir(work).removeRecursively();
    if (!ok) {
        std::printf("FAILED: a merge lost lines or GNU sort did not run\n");
        return 1;
    }
    return missed == 0 ? 0 : 2;
}
