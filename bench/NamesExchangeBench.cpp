// The records combine of a server file and four station files of about 100,000 records each, against GNU sort
// sorting the same five files (sort -s -f -u) in the same run. The combine runs in a child process of its own, so
// that its peak memory is its own and not the files this bench builds.
#include "BenchFloor.h"
#include "admin/NamesExchange.h"
#include "records/NamesFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

constexpr int kServerRecords = 99000;
constexpr int kNewPerStation = 200;
constexpr int kStations = 4;

/**
 * A records file shaped as the program writes it: the header lines, then records with their 372 attendance
 * letters. `station` < 0 makes the server's; a station's has the same records with its own letters, a quarter
 * of them flagged as changed, and a few records of its own.
 */
QByteArray makeFile(int station)
{
    std::mt19937 rng(7 + static_cast<unsigned>(station + 1));
    const char letters[] = "AAAAAAAAAAAASVPTD4hMNUn";
    QByteArray bytes = QByteArray(kNamesHeaderLine1) + "\r\n" + kNamesHeaderLine2 + "\r\n";
    bytes.reserve(qsizetype(kServerRecords + kNewPerStation) * 480);
    const int count = kServerRecords + (station < 0 ? 0 : kNewPerStation);
    for (int i = 0; i < count; ++i) {
        const bool own = i >= kServerRecords;
        const QByteArray last = own ? "Newname" + QByteArray::number(station) + "x" : QByteArray("Lastname");
        QByteArray attendance(372, 'A');
        for (char& c : attendance)
            c = letters[rng() % (sizeof letters - 1)];
        const int flag = station >= 0 && (i + station) % 4 == 0 ? 1 : 0;
        const int id = own ? 900000 + station * 1000 + i : 100000 + i;
        bytes += last + QByteArray::number(i) + ", First" + QByteArray::number(i % 977) + ", " +
                 QByteArray::number(i % 90 + 10) + "-" + QByteArray::number(id) + ":" +
                 QByteArray::number(5000000 + i) + ", 000.750, 010.00, 000.750, 050.00, -1,  0, A, 10/14/1997, " +
                 "10/20/1997, 1, 10/20/2001, " + attendance + ", 0, pw" + QByteArray::number(i % 13) + ", " +
                 QByteArray::number(flag) + "\r\n";
    }
    return bytes;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/** In the child: the combine in the current directory; prints its seconds and its peak memory in MB. */
int runCombine()
{
    QElapsedTimer t;
    t.start();
    const bool written = CombineStationNames();
    const double took = benchfloor::seconds(t);
    std::printf("%.6f %.3f %d\n", took, benchfloor::peakMegabytes(), written ? 1 : 0);
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--combine-in") == 0) {
        QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
        return runCombine();
    }

    QTemporaryDir dir;
    const QString work = dir.path();
    const QByteArray server = makeFile(-1);
    QStringList files{work + QStringLiteral("/Names.txt")};
    QByteArray list;
    for (int k = 0; k < kStations; ++k) {
        const QString folder = work + QStringLiteral("/st%1").arg(k);
        QDir().mkpath(folder);
        if (!writeFile(folder + QStringLiteral("/Names.txt"), makeFile(k))) {
            std::fprintf(stderr, "cannot write the files in %s\n", qPrintable(work));
            return 1;
        }
        files.append(folder + QStringLiteral("/Names.txt"));
        list += folder.toLocal8Bit() + "\r\n";
    }
    if (!writeFile(work + QStringLiteral("/NetList.txt"), list)) {
        std::fprintf(stderr, "cannot write the station list in %s\n", qPrintable(work));
        return 1;
    }
    std::printf("server file %d records (%.1f MB) and %d stations of %d records\n", kServerRecords,
                double(server.size()) / 1e6, kStations, kServerRecords + kNewPerStation);
    std::printf("the floor: GNU sort -s -f -u (LC_ALL=C, one thread) of the same five files into one\n");
    std::fflush(stdout);

    bool ok = true;
    double figure = 1e30;
    double floor = 1e30;
    double peak = 0;
    for (int run = 0; run < 3; ++run) {
        // The combine rewrites the server file; every run starts from the same one.
        ok = writeFile(files[0], server) && ok;
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--combine-in"), work});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            std::printf("FAILED: the combine did not write the server file\n%s", child.readAllStandardError().data());
            return 1;
        }
        double took = 0;
        double megabytes = 0;
        int written = 0;
        if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf %d", &took, &megabytes, &written) != 3) {
            std::printf("FAILED: the combine's child printed no figures\n");
            return 1;
        }
        figure = std::min(figure, took);
        peak = std::max(peak, megabytes);
        // Success alone says little: the stations' records of their own must all be in the server file now.
        QFile merged(files[0]);
        const qsizetype added = merged.open(QIODevice::ReadOnly) ? merged.readAll().count("\r\nNewname") : -1;
        if (added != qsizetype(kStations) * kNewPerStation) {
            std::printf("FAILED: the server file holds %lld of the %d records the stations added\n",
                        static_cast<long long>(added), kStations * kNewPerStation);
            return 1;
        }

        ok = writeFile(files[0], server) && ok;
        bool sorted = false;
        floor = std::min(floor, benchfloor::combineFloorSeconds(files, work + QStringLiteral("/floor.tmp"), &sorted));
        ok = ok && sorted;
    }
    if (!ok) {
        std::printf("FAILED: the files could not be written or GNU sort did not run\n");
        return 1;
    }
    const bool timeMet =
        benchfloor::printFigure("combine, server and 4 stations", figure, floor, benchfloor::kCombineGoal);
    const bool peakMet =
        benchfloor::printPeak("combine, server and 4 stations", peak, benchfloor::kCombinePeakGoalMegabytes);
    return timeMet && peakMet ? 0 : 2;
}
