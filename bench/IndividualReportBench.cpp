// The individual log report for everyone over the whole log of 1,000,000 lines (every line listed in both files), its
// first call in a fresh process, against awk writing each line of the log to two files and against the raw scan.
#include "BenchFloor.h"
#include "BenchLog.h"
#include "records/Program.h"
#include "reports/LogReports.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kLines = 1000000;
constexpr int kDays = 250;
constexpr double kGoal = 1.5;

/** A child: the settings set untimed, then the individual report of everyone (or its raw floor) timed alone. */
int child(const QStringList& args, const QDate& first)
{
    auto& s = program().settings;
    s.LogPath = args[1] + QStringLiteral("/LOG.TXT");
    s.IndivTxtPath = args[1] + QStringLiteral("/INDIV.TXT");
    s.IndivCsvPath = args[1] + QStringLiteral("/INDIV.CSV");
    s.NamesPath = args[1] + QStringLiteral("/NAMES.TXT"); // none
    ReportParameters& report = program().report;
    report.ReportStartDate = first;
    report.ReportStopDate = first.addDays(kDays - 1);
    if (args[0] == QLatin1String("--child"))
        return benchfloor::printChildSeconds([] { return MakeIndividualLogReport().written(); });
    const QList<qint64> sizes = benchfloor::sizesFromArguments(args.mid(2));
    return benchfloor::printChildSeconds([&] { return benchfloor::rawScanFloor(s.LogPath, args[1], sizes); });
}

/**
 * awk writing each line of the log to two files, both then synced; one timing of its whole process, -1 when awk
 * failed.
 */
double awkSeconds(const QString& awk, const QString& logPath, const QString& dir)
{
    const QString one = dir + QStringLiteral("/awk1.tmp");
    const QString two = dir + QStringLiteral("/awk2.tmp");
    QElapsedTimer t;
    t.start();
    QProcess process;
    process.start(awk, {QStringLiteral("-v"), QStringLiteral("one=") + one, QStringLiteral("-v"),
                        QStringLiteral("two=") + two, QStringLiteral("{ print > one; print > two }"), logPath});
    bool ok = process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    ok = benchfloor::syncFile(one) && benchfloor::syncFile(two) && ok;
    // The files stay: the next run replaces them, as each report run replaces the report files of the one before.
    const double took = benchfloor::seconds(t);
    return ok ? took : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QDate first(2005, 1, 3);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && (args[0] == QLatin1String("--child") || args[0] == QLatin1String("--floor")))
        return child(args, first);
    const QString awk = benchfloor::awkProgram();
    if (awk.isEmpty()) {
        std::fprintf(stderr, "no awk on the path: its floor cannot be measured (scripts/install-deps.sh installs "
                             "mawk)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QByteArray log = benchlog::makeLog(kLines, kDays, first);
    const QString logPath = dir.filePath("LOG.TXT");
    {
        QFile file(logPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
            std::fprintf(stderr, "cannot write the log\n");
            return 1;
        }
    }
    std::printf("log: %d lines, %.1f MB, %d days; each figure the writer's first call in a fresh process, five "
                "pairs of figure and floor in turns, medians\n",
                kLines, static_cast<double>(log.size()) / 1e6, kDays);
    const QStringList paths{dir.filePath("INDIV.TXT"), dir.filePath("INDIV.CSV")};
    QList<qint64> sizes;
    const auto figure = [&] {
        const double took = benchfloor::childSeconds({"--child", dir.path()});
        sizes = benchfloor::fileSizes(paths);
        return took;
    };
    // awk's whole process, from its start to its end, against the writer's whole process, its start counted too.
    const auto wholeProcess = [&] {
        const double took = benchfloor::childRun({"--child", dir.path()}).processSeconds;
        sizes = benchfloor::fileSizes(paths);
        return took;
    };
    const benchfloor::Pairs awkPairs =
        benchfloor::alternate(5, wholeProcess, [&] { return awkSeconds(awk, logPath, dir.path()); });
    std::printf("the floor: %s writing each log line to two files, both then synced (fdatasync) as the report's "
                "files are; report files %.1f MB\n",
                qPrintable(awk), static_cast<double>(benchfloor::fileBytes(paths)) / 1e6);
    benchfloor::printPairs("individual report, everyone, whole log, whole process", awkPairs, kGoal);
    std::printf("the floor: the log split with memchr, the report's bytes written and synced\n");
    const benchfloor::Pairs raw = benchfloor::alternate(5, figure, [&] {
        return benchfloor::childSeconds(QStringList{"--floor", dir.path()} + benchfloor::sizeArguments(sizes));
    });
    benchfloor::printPairs("individual report, everyone, whole log", raw, 5.0);
    return 0;
}
