// The daily log report of the last day over a log of 1,000,000 lines (the whole log read), each run the writer's first
// call in a fresh process, against grep and against the raw scan. With --scale, the last day's report over logs of
// 100,000, 1,000,000 and 4,000,000 lines instead, with the time per line, to show that it grows linearly.
#include "BenchFloor.h"
#include "BenchLog.h"
#include "records/Program.h"
#include "reports/LogReports.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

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

// Every report takes at most this many times the raw scan's floor, in both modes.
constexpr double kRawScanGoal = 5.0;
constexpr double kGrepGoal = 1.5;

/** `from` synced, renamed to `to` and its folder `dir` synced, as the report puts each of its files in place. */
bool putInPlace(const QString& from, const QString& to, const QString& dir)
{
    QFile file(from);
    if (!file.open(QIODevice::ReadWrite) || ::fsync(file.handle()) != 0)
        return false;
    file.close();
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 &&
           benchfloor::syncFolder(dir);
}

/**
 * grep with its share of the report's file work: its whole process writing the day's lines into a file, and then
 * what the report does besides, a second file of as many bytes, both synced, renamed into place and their folder
 * synced. The seconds of the whole, or -1 when a step failed; `fileWork` gets the seconds after grep's end.
 */
double grepWithFileWork(const QString& dateText, const QString& logPath, const QString& dir, double& fileWork)
{
    const QString one = dir + QStringLiteral("/grep1.tmp");
    const QString two = dir + QStringLiteral("/grep2.tmp");
    QElapsedTimer t;
    t.start();
    const double grep =
        benchfloor::processSeconds(QStringLiteral("grep"), {QStringLiteral("-F"), dateText, logPath}, one);
    QElapsedTimer after;
    after.start();
    QFile written(one);
    const bool ok = grep >= 0 && written.open(QIODevice::ReadOnly) &&
                    benchfloor::writeFileSynced(two, written.readAll()) &&
                    putInPlace(one, dir + QStringLiteral("/grep1.out"), dir) &&
                    std::rename(QFile::encodeName(two).constData(),
                                QFile::encodeName(dir + QStringLiteral("/grep2.out")).constData()) == 0 &&
                    benchfloor::syncFolder(dir);
    fileWork = benchfloor::seconds(after);
    return ok ? benchfloor::seconds(t) : -1;
}

int scaling(const QTemporaryDir& dir, const QDate& first)
{
    std::printf("the daily report of the last day, %d days, at three log sizes; each figure the writer's first call "
                "in a fresh process, three pairs of figure and floor in turns, medians\n",
                kDays);
    std::printf("%s\n", benchfloor::kWriteFloorText);
    const QString lastDay = first.addDays(kDays - 1).toString(Qt::ISODate);
    const auto& s = program().settings;
    const QStringList paths{s.DailyTxtPath, s.DailyCsvPath};
    // Fixed costs (opening, syncing) weigh on the smallest log: the growth is judged by the time each further line
    // adds, from the smallest log to the middle one and from the middle one to the largest.
    int lastLines = 0;
    double lastTook = 0;
    QList<double> added;
    for (const int lines : {100000, 1000000, 4000000}) {
        if (!writeLog(s.LogPath, benchlog::makeLog(lines, kDays, first)))
            return 1;
        QList<qint64> sizes;
        const benchfloor::Pairs t = benchfloor::alternate(
            3,
            [&] {
                const double took = benchfloor::childSeconds({"--child", dir.path(), lastDay});
                sizes = benchfloor::fileSizes(paths);
                return took;
            },
            [&] {
                return benchfloor::childSeconds(QStringList{"--floor", dir.path(), lastDay, QString()} +
                                                benchfloor::sizeArguments(sizes));
            });
        const QString what =
            QStringLiteral("daily, last day, %1 lines (%2 listed)").arg(lines).arg(fileLines(s.DailyCsvPath));
        benchfloor::printPairs(what.toLatin1().constData(), t, kRawScanGoal);
        std::printf("    %.1f ns a line, floor %.1f ns a line\n", t.figure / lines * 1e9, t.floor / lines * 1e9);
        if (lastLines > 0) {
            added.append((t.figure - lastTook) / (lines - lastLines) * 1e9);
            std::printf("    each line past %d adds %.1f ns\n", lastLines, added.last());
        }
        lastLines = lines;
        lastTook = t.figure;
    }
    const double growth = added[0] > 0 ? added[1] / added[0] : 0;
    std::printf("time a further line adds, 1,000,000 to 4,000,000 / 100,000 to 1,000,000: %.2f   goal <= %.1f "
                "(linear)%s\n",
                growth, kLinearGoal, growth > 0 && growth <= kLinearGoal ? "" : "   MISSED");
    return 0;
}

/** A child: the settings set untimed, then the daily report of `day` for `filter` timed alone. */
int child(const QStringList& args)
{
    auto& s = program().settings;
    s.LogPath = args[1] + QStringLiteral("/LOG.TXT");
    s.DailyTxtPath = args[1] + QStringLiteral("/DAILY.TXT");
    s.DailyCsvPath = args[1] + QStringLiteral("/DAILY.CSV");
    s.NamesPath = args[1] + QStringLiteral("/NAMES.TXT"); // none
    program().report.ReportDate = QDate::fromString(args[2], Qt::ISODate);
    program().report.WorkGroupFilter = args.value(3);
    if (args[0] == QLatin1String("--child"))
        return benchfloor::printChildSeconds([] { return MakeDailyLogReport().written(); });
    const QList<qint64> sizes = benchfloor::sizesFromArguments(args.mid(4));
    return benchfloor::printChildSeconds([&] { return benchfloor::rawScanFloor(s.LogPath, args[1], sizes); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 3 && (args[0] == QLatin1String("--child") || args[0] == QLatin1String("--floor")))
        return child(args);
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
    std::printf("log: %d lines, %.1f MB, %d days; each figure the writer's first call in a fresh process, five "
                "pairs of figure and floor in turns, medians\n",
                kLines, static_cast<double>(log.size()) / 1e6, kDays);
    const QDate last = first.addDays(kDays - 1);
    const QString lastDay = last.toString(Qt::ISODate);
    const QStringList paths{s.DailyTxtPath, s.DailyCsvPath};
    QList<qint64> sizes;
    const auto figure = [&](const QString& filter) {
        return [&, filter] {
            const double took = benchfloor::childSeconds({"--child", dir.path(), lastDay, filter});
            sizes = benchfloor::fileSizes(paths);
            return took;
        };
    };
    // grep's whole process, from its start to its end, against the writer's whole process, its start counted too.
    const QString grepOut = dir.filePath("grep.out");
    const QString dateText = last.toString(QStringLiteral("MM-dd-yyyy"));
    const auto wholeProcess = [&] {
        const double took = benchfloor::childRun({"--child", dir.path(), lastDay, QString()}).processSeconds;
        sizes = benchfloor::fileSizes(paths);
        return took;
    };
    const benchfloor::Pairs grep = benchfloor::alternate(5, wholeProcess, [&] {
        return benchfloor::processSeconds(QStringLiteral("grep"), {QStringLiteral("-F"), dateText, s.LogPath}, grepOut);
    });
    std::printf("the floor: LC_ALL=C grep -F of the day's date into a file (%lld lines)\n",
                static_cast<long long>(fileLines(grepOut)));
    benchfloor::printPairs(QStringLiteral("daily report, last day, whole process (%1 lines)")
                               .arg(fileLines(s.DailyCsvPath))
                               .toLatin1()
                               .constData(),
                           grep, kGrepGoal);
    // The report writes two files and syncs them, which grep alone does not: here grep is given that work too.
    std::vector<double> fileWork;
    const benchfloor::Pairs grepFiles = benchfloor::alternate(5, wholeProcess, [&] {
        double work = 0;
        const double took = grepWithFileWork(dateText, s.LogPath, dir.path(), work);
        fileWork.push_back(work);
        return took;
    });
    std::printf("the floor: grep -F as above, then a second file of its output's bytes, both synced (fsync), renamed "
                "into place and their folder synced, as the report puts its two files in place\n");
    benchfloor::printPairs("daily report, whole process, against grep and files", grepFiles, kGrepGoal);
    std::printf("    grep's share of the report's file work: median %.1f ms\n", benchfloor::median(fileWork) * 1e3);
    std::printf("the floor: the log split with memchr, the report's bytes written and synced\n");
    for (const QString& filter : {QString(), QStringLiteral("M1")}) {
        const benchfloor::Pairs raw = benchfloor::alternate(5, figure(filter), [&] {
            return benchfloor::childSeconds(QStringList{"--floor", dir.path(), lastDay, filter} +
                                            benchfloor::sizeArguments(sizes));
        });
        const QString what =
            QStringLiteral("daily report, last day, %1 (%2 lines)")
                .arg(filter.isEmpty() ? QStringLiteral("all groups") : QStringLiteral("group ") + filter)
                .arg(fileLines(s.DailyCsvPath));
        benchfloor::printPairs(what.toLatin1().constData(), raw, kRawScanGoal);
    }
    return 0;
}
