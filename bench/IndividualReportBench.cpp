// The individual log report for everyone over the whole log of 1,000,000 lines (every line listed in both files),
// against awk writing each line of the log to two files, measured in the same run.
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString awk = benchfloor::awkProgram();
    if (awk.isEmpty()) {
        std::fprintf(stderr, "no awk on the path: its floor cannot be measured (scripts/install-deps.sh installs "
                             "mawk)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QDate first(2005, 1, 3);
    const QByteArray log = benchlog::makeLog(kLines, kDays, first);
    auto& s = program().settings;
    s.LogPath = dir.filePath("LOG.TXT");
    s.IndivTxtPath = dir.filePath("INDIV.TXT");
    s.IndivCsvPath = dir.filePath("INDIV.CSV");
    {
        QFile file(s.LogPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
            std::fprintf(stderr, "cannot write the log\n");
            return 1;
        }
    }
    ReportParameters& report = program().report;
    report.ReportStartDate = first;
    report.ReportStopDate = first.addDays(kDays - 1);
    report.SelectedEmployeeName.clear();
    report.SelectedEmployeeID.clear();
    std::printf("log: %d lines, %.1f MB, %d days\n", kLines, static_cast<double>(log.size()) / 1e6, kDays);

    benchfloor::logScanSeconds(s.LogPath); // the page cache warm
    bool ok = true;
    const double took = benchfloor::bestOf(3, [&] { ok = MakeIndividualLogReport() && ok; });
    double awkAlone = 0;
    const double floor = benchfloor::awkTwoFilesSeconds(awk, s.LogPath, dir.path(), &awkAlone);
    if (floor < 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(awk));
        return 1;
    }
    std::printf("the floor: %s writing each log line to two files (%.3f s), both then synced (fdatasync) as the "
                "report's files are\n",
                qPrintable(awk), awkAlone);
    std::printf("    report files %.1f MB\n",
                static_cast<double>(benchfloor::fileBytes({s.IndivTxtPath, s.IndivCsvPath})) / 1e6);
    benchfloor::printFigure(ok ? "individual report, everyone, whole log" : "individual report FAILED", took, floor,
                            kGoal);
    return 0;
}
