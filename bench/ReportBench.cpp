// The daily log report over a log of 1,000,000 lines, for the last day (the whole log read) and the first (the
// reading ends at the next day).
#include "BenchFloor.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "reports/LogReports.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kLines = 1000000;
constexpr int kDays = 250;

QByteArray makeLog(const QDate& first)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(kLines) * 100);
    TestReading pass;
    pass.WristVerdict = "Wok";
    pass.LeftVerdict = "Lok";
    pass.RightVerdict = "Rhi";
    pass.WristReading = 5.67f;
    pass.LeftReading = 30.12f;
    pass.RightReading = 100.0f;
    TestReading fail;
    fail.ReadingError = -1;
    const int perDay = kLines / kDays;
    for (int i = 0; i < kLines; ++i) {
        const QDateTime at(first.addDays(i / perDay), QTime(6, 0).addSecs((i % perDay) * 10));
        const QString group = i % 3 == 0 ? QStringLiteral("M1-") : QStringLiteral("M2-");
        const QString line = formatLogRecord(QStringLiteral("Lastname%1, First%2").arg(i % 5000).arg(i % 97),
                                             group + QString::number(100000 + i % 5000), at, i % 50 == 0 ? fail : pass);
        bytes += line.toLatin1();
        bytes += "\r\n";
    }
    return bytes;
}

qsizetype fileLines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : -1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QDate first(2005, 1, 3);
    const QByteArray log = makeLog(first);
    {
        QFile file(dir.filePath("LOG.TXT"));
        if (!file.open(QIODevice::WriteOnly) || file.write(log) != log.size()) {
            std::fprintf(stderr, "cannot write the log\n");
            return 1;
        }
    }
    auto& s = program().settings;
    s.LogPath = dir.filePath("LOG.TXT");
    s.DailyTxtPath = dir.filePath("DAILY.TXT");
    s.DailyCsvPath = dir.filePath("DAILY.CSV");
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
        program().report.ReportDate = run.day;
        program().report.WorkGroupFilter = run.filter;
        bool ok = true;
        const double took = benchfloor::bestOf(2, [&] { ok = MakeDailyLogReport() && ok; });
        const double floor = benchfloor::floorSeconds(s.LogPath, dir.path(), {s.DailyTxtPath, s.DailyCsvPath});
        const QString what = QStringLiteral("daily report, %1 (%2 lines)%3")
                                 .arg(run.what)
                                 .arg(fileLines(s.DailyCsvPath))
                                 .arg(ok ? "" : " FAILED");
        benchfloor::printFigure(what.toLatin1().constData(), took, floor);
    }
    return 0;
}
