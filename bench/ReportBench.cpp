// The daily log report over a log of 1,000,000 lines, for the last day (the whole log read) and the first (the
// reading ends at the next day). With --scale, the last day's report over logs of 100,000, 1,000,000 and
// 4,000,000 lines instead, with the time per line, to show that it grows linearly.
#include "BenchFloor.h"
#include "BenchLog.h"
#include "records/Program.h"
#include "reports/LogReports.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kLines = 1000000;
constexpr int kDays = 250;
// The time a further line adds to the largest log may be at most this many times what it adds to the smallest.
constexpr double kLinearGoal = 1.5;

qsizetype fileLines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
}

bool writeLog(const QString& path, const QByteArray& log)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(log) != log.size()) {
        std::fprintf(stderr, "cannot write the log\n");
        return false;
    }
    return true;
}

struct Timing {
    double took = 0;
    double floor = 0;
    bool ok = true;
};

Timing timeDaily(const QDate& day, const QString& filter, const QString& dir, int runs)
{
    auto& s = program().settings;
    program().report.ReportDate = day;
    program().report.WorkGroupFilter = filter;
    Timing t;
    t.took = benchfloor::bestOf(runs, [&] { t.ok = MakeDailyLogReport() && t.ok; });
    t.floor = benchfloor::floorSeconds(s.LogPath, dir, {s.DailyTxtPath, s.DailyCsvPath});
    return t;
}

int scaling(const QTemporaryDir& dir, const QDate& first)
{
    std::printf("the daily report of the last day, %d days, at three log sizes (best of three)\n", kDays);
    std::printf("%s\n", benchfloor::kWriteFloorText);
    // Fixed costs (opening, syncing) weigh on the smallest log: the growth is judged by the time each further line
    // adds, from the smallest log to the middle one and from the middle one to the largest.
    int lastLines = 0;
    double lastTook = 0;
    QList<double> added;
    for (const int lines : {100000, 1000000, 4000000}) {
        if (!writeLog(program().settings.LogPath, benchlog::makeLog(lines, kDays, first)))
            return 1;
        const Timing t = timeDaily(first.addDays(kDays - 1), QString(), dir.path(), 3);
        const QString what = QStringLiteral("daily, last day, %1 lines (%2 listed)%3")
                                 .arg(lines)
                                 .arg(fileLines(program().settings.DailyCsvPath))
                                 .arg(t.ok ? "" : " FAILED");
        benchfloor::printFigure(what.toLatin1().constData(), t.took, t.floor);
        std::printf("    %.1f ns a line, floor %.1f ns a line\n", t.took / lines * 1e9, t.floor / lines * 1e9);
        if (lastLines > 0) {
            added.append((t.took - lastTook) / (lines - lastLines) * 1e9);
            std::printf("    each line past %d adds %.1f ns\n", lastLines, added.last());
        }
        lastLines = lines;
        lastTook = t.took;
    }
    const double growth = added[0] > 0 ? added[1] / added[0] : 0;
    std::printf("time a further line adds, 1,000,000 to 4,000,000 / 100,000 to 1,000,000: %.2f   goal <= %.1f "
                "(linear)%s\n",
                growth, kLinearGoal, growth > 0 && growth <= kLinearGoal ? "" : "   MISSED");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDate first(2005, 1, 3);
    auto& s = program().settings;
    s.LogPath = dir.filePath("LOG.TXT");
    s.DailyTxtPath = dir.filePath("DAILY.TXT");
    s.DailyCsvPath = dir.filePath("DAILY.CSV");
    if (argc > 1 && std::strcmp(argv[1], "--scale") == 0)
        return scaling(dir, first);
    if (argc > 1) {
        std::fprintf(stderr, "usage: %s [--scale]\n", argv[0]);
        return 2;
    }

    const QByteArray log = benchlog::makeLog(kLines, kDays, first);
    if (!writeLog(s.LogPath, log))
        return 1;
    std::printf("log: %d lines, %.1f MB, %d days\n", kLines, static_cast<double>(log.size()) / 1e6, kDays);
    std::printf("%s\n", benchfloor::kWriteFloorText);

    struct {
        const char* what;
        QDate day;
        QString filter;
    } const runs[] = {
        {"last day, all groups", first.addDays(kDays - 1), QString()},
        {"last day, group M1", first.addDays(kDays - 1), QStringLiteral("M1")},
        {"first day, all groups", first, QString()},
    };
    for (const auto& run : runs) {
        const Timing t = timeDaily(run.day, run.filter, dir.path(), 3);
        const QString what = QStringLiteral("daily report, %1 (%2 lines)%3")
                                 .arg(run.what)
                                 .arg(fileLines(s.DailyCsvPath))
                                 .arg(t.ok ? "" : " FAILED");
        benchfloor::printFigure(what.toLatin1().constData(), t.took, t.floor);
    }
    return 0;
}
