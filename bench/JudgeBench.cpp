// Judging one tester line, and one judged test's line on its way into a large log: synced into the spool, then
// appended to the log under its lock and synced.
#include "BenchFloor.h"
#include "platform/Clock.h"
#include "records/LogFile.h"
#include "records/Program.h"
#include "station/ReadingVerdict.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Clk = std::chrono::steady_clock;

double medianMicros(std::vector<double>& samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double benchJudge()
{
    const QString lines[] = {
        "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M",
        "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<60.00M",
        "W=005.6M=OK, L=999.9M=HI, R=050.4M=OK, 000.5M<W<010.0M, 000.7M<F<060.0M",
        "W=05.67M=OK, L=30.12M=OK, R=50.4",
    };
    EmployeeRecord person;
    person.FullName = "Pellwick, Arlo";
    person.EmployeeID = "12-345";
    person.FootEnable = -1;
    Settings settings;
    settings.ShowNonRequiredStrapResults = -1;
    const QDateTime at(QDate(2005, 12, 14), QTime(13, 5, 9));

    std::vector<double> samples;
    const int runs = 100000;
    samples.reserve(runs);
    qsizetype sink = 0;
    for (int i = 0; i < runs; ++i) {
        const QString received = lines[i % 4]; // a fresh copy, as the tester link hands it over
        const auto start = Clk::now();
        const Judgement j = judgeReadingLine(received, person, settings);
        const QString logLine = formatLogRecord(person.FullName, person.EmployeeID, at, j.reading);
        const auto end = Clk::now();
        sink += logLine.size();
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (sink == 0)
        std::puts("(nothing judged)");
    return medianMicros(samples);
}

bool writeLargeLog(const QString& path, int lineCount)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray line =
        "Pellwick, Arlo      , 12-345             , 12-14-2005, 13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45\r\n";
    QByteArray chunk;
    for (int i = 0; i < 10000; ++i)
        chunk += line;
    for (int written = 0; written < lineCount; written += 10000) {
        if (f.write(chunk) != chunk.size())
            return false;
    }
    return true;
}

struct AppendTimes {
    double figureMs = -1;
    double floorMs = -1;
};

/** Cuts the file at `path` to nothing and syncs it, as the station empties its spool. */
bool emptySynced(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// The floor of one judged test's road to the log, the system calls alone, timed between the figure's runs so that
// both see the same disk: the line appended to the spool and synced; the spool's mark written to a temporary file,
// synced and renamed, with its folder; the line appended to the log and synced; the spool emptied and synced, the
// mark removed.
bool appendFloorOnce(const QByteArray& folder, const QByteArray& log, const QByteArray& line,
                     std::vector<double>& samples)
{
    const QByteArray spool = folder + "/LOGSPOOL.TXT";
    const QByteArray mark = folder + "/LOGSPOOL.MRK";
    const QByteArray markTemp = folder + "/.LOGSPOOL.MRK.tmp";
    const QByteArray markText = "1000000\r\n" + QByteArray::number(line.size()) + "\r\n" + log + "\r\n";
    const QString folderName = QFile::decodeName(folder);
    const auto start = Clk::now();
    using benchfloor::appendSynced;
    const bool ok = appendSynced(spool, line) && appendSynced(markTemp, markText) &&
                    ::rename(markTemp.constData(), mark.constData()) == 0 && benchfloor::syncFolder(folderName) &&
                    appendSynced(log, line) && emptySynced(spool) && ::unlink(mark.constData()) == 0;
    const auto end = Clk::now();
    samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    return ok;
}

AppendTimes benchAppend(int lineCount)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath("LOG.TXT");
    if (!writeLargeLog(logPath, lineCount))
        return {};
    program().settings.ProgramDir = dir.path();
    program().settings.LogPath = logPath;
    TestReading reading;
    reading.WristVerdict = "Wok";
    reading.LeftVerdict = "Lok";
    reading.RightVerdict = "Rok";
    EmployeeRecord person;
    person.FullName = "Pellwick, Arlo";
    person.EmployeeID = "12-345";
    const QByteArray path = QFile::encodeName(logPath);
    const QByteArray line =
        "Pellwick, Arlo      , 12-345             , 12-14-2005, 13:05:09, Wok, Lok, Rok, 05.67, 30.12, 50.45\r\n";

    std::vector<double> samples;
    std::vector<double> floor;
    for (int i = 0; i < 500; ++i) {
        const auto start = Clk::now();
        keepLogRecord(person, reading, QDateTime::currentDateTime());
        const bool ok = WriteLogRecord() == LogWrite::Logged;
        const auto end = Clk::now();
        if (!ok || !appendFloorOnce(QFile::encodeName(dir.path()), path, line, floor))
            return {};
        samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    return {medianMicros(samples) / 1000.0, medianMicros(floor) / 1000.0};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double judgeUs = benchJudge();
    std::printf("judge one line and build its log line: median %.2f us   (target < 20 us)   %s\n", judgeUs,
                judgeUs < 20 ? "ok" : "MISSED");
    const AppendTimes append = benchAppend(1000000);
    const double appendMs = append.figureMs;
    const double floorMs = append.floorMs;
    if (appendMs < 0 || floorMs <= 0) {
        std::printf("append one log line to a log of 1,000,000 lines: failed to write the log\n");
        return 1;
    }
    constexpr double kGoalRatio = 2.0;
    const double ratio = appendMs / floorMs;
    const bool appendOk = ratio <= kGoalRatio;
    std::printf(
        "one judged test's line through the synced spool into a log of 1,000,000 lines: median %.3f ms, "
        "floor %.3f ms (the same appends, syncs, rename, cut and removal), ratio %.2f, goal ratio <= %.1f   %s\n",
        appendMs, floorMs, ratio, kGoalRatio, appendOk ? "ok" : "MISSED");
    return judgeUs < 20 && appendOk ? 0 : 1;
}
