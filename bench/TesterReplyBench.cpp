// How fast the station answers the tester: from the 71st character of a line written on the tester's side
// of a pseudo-terminal to the result byte read back there, through the real serial port, the tester link,
// the judgement and the reply. The tester is played on a thread of its own so that its clock runs while the
// station's event loop does.
//
// The station's reply holds the judged test's log line appended to its spool and synced before the result byte.
// The floor is the same exchange with a thread that makes one synced append of a line as long to a file in the
// same folder before it answers: each line to the station is followed by one to that thread, both after the same
// quiet times, so that both meet the machine in the same state (an idle processor of a virtual machine can take
// milliseconds to wake, and the longer it idled, the likelier that is).
#include "BenchFloor.h"
#include "BenchLog.h"
#include "platform/DeviceSerialPort.h"
#include "records/Program.h"
#include "station/JudgeReading.h"
#include "station/TesterLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 1000;
// The 99th percentile may be at most this many times the floor's, measured in the same run: a loaded machine
// slows both alike.
constexpr double kGoal = 1.2;
// Quiet before a line's first 70 characters, and between them and the 71st.
constexpr auto kBeforeLine = std::chrono::milliseconds(150);
constexpr auto kBeforeLastCharacter = std::chrono::milliseconds(20);
// A line that goes unanswered is judged when the completion timer runs out; the station re-arms after that.
constexpr auto kRearmWait = std::chrono::milliseconds(TesterLink::kCompletionMs + 1000);
const QByteArray kLine = "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<60.00M";

using benchfloor::nowNs;

double msBetween(qint64 fromNs, qint64 toNs)
{
    return double(toNs - fromNs) / 1e6;
}

// The test window reduced to what a judgement drives at the tester: the reply and the re-arming. It notes when the
// station has the whole line, when it hands the reply to the port, how long the log record takes and when the
// station is armed again; the tester's thread reads the notes.
class BenchWindow final : public JudgeHooks, public TesterLinkWindow {
public:
    BenchWindow(TesterLink& link, const EmployeeRecord& person) : m_link(link), m_person(person) {}

    void judgeReading(const QString& line) override { JudgeReading(*this, m_person, line); }
    void SendResultCodeToTester(const TesterReply& reply) override
    {
        handedNs = nowNs();
        m_link.SendResultCodeToTester(reply);
    }
    void ResetTesterInput() override { m_link.ResetTesterInput(); }
    void showReceived(const QString& text) override
    {
        qint64 none = 0;
        if (text.size() >= kLine.size())
            wholeLineNs.compare_exchange_strong(none, nowNs());
    }
    // The log record is written between these two.
    void startPressAnimation() override { m_logFromNs = nowNs(); }
    void showPassMessage(const QString&, const QString&) override { logNs = nowNs() - m_logFromNs; }
    void showPressPrompt() override
    {
        const std::lock_guard lock(m_rearmMutex);
        rearmedNs = nowNs();
        ++m_rearms;
        m_rearmed.notify_all();
    }

    int rearms()
    {
        const std::lock_guard lock(m_rearmMutex);
        return m_rearms;
    }
    /** Waits until the station has re-armed more than `count` times, or until `deadline`. */
    void waitForRearm(int count, Clock::time_point deadline)
    {
        std::unique_lock lock(m_rearmMutex);
        m_rearmed.wait_until(lock, deadline, [&] { return m_rearms > count; });
    }

    void restartLeaveTimer(int) override {}
    void focusCancelButton() override {}
    void unloadTestWindows() override {}
    void showResultLabels(const Judgement&) override {}
    void stopPressAnimation() override {}
    void showResultPictures(const TestReading&) override {}
    void readingJudged() override { m_link.setReadingJudged(); }
    void showLogBusyMessage(const QString&) override {}
    void ShowTestProblem(const QString&, const QString&) override {}
    void PrintPassLabel(const EmployeeRecord&) override {}
    void showSimulator() override {}
    void closeTestWindow() override {}

    std::atomic<qint64> wholeLineNs{0};
    std::atomic<qint64> handedNs{0};
    std::atomic<qint64> logNs{0};
    std::atomic<qint64> rearmedNs{0};

private:
    std::mutex m_rearmMutex;
    std::condition_variable m_rearmed;
    int m_rearms = 0;
    TesterLink& m_link;
    EmployeeRecord m_person;
    qint64 m_logFromNs = 0;
};

// The rank-th of a hundred (nearest rank) of sorted times.
double percentile(const std::vector<double>& sorted, int p)
{
    if (sorted.empty())
        return 0;
    const size_t rank = (sorted.size() * size_t(p) + 99) / 100;
    return sorted[std::max<size_t>(rank, 1) - 1];
}

void printSpread(const char* what, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    std::printf("  %-54s median %7.3f ms   99th percentile %7.3f ms   worst %8.3f ms\n", what, percentile(times, 50),
                percentile(times, 99), times.empty() ? 0.0 : times.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());

    int tester = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&tester, &slave, name, nullptr, nullptr) != 0 ||
        !QFile::link(QString::fromLocal8Bit(name), dir.filePath("COM1"))) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }

    Program& p = program();
    p.settings.ProgramDir = dir.path() + '/';
    p.settings.LogPath = dir.filePath("LOG.TXT");
    p.settings.NoMonitorFlag = -1; // a pass re-arms at once for the next line
    p.settings.SecondsToRetest = 10;
    EmployeeRecord person;
    person.FullName = "Pellwick, Arlo";
    person.EmployeeID = "12-345";
    person.WristEnable = -1;
    person.FootEnable = -1;

    DeviceSerialPort comm;
    TesterLink link(&comm);
    BenchWindow window(link, person);
    link.setWindow(&window);
    link.setPortProblemHandler(
        [](const QString&, const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    if (!link.OpenTesterPort())
        return 1;
    p.TestActive = 1;
    link.ResetTesterInput();

    // The floor appends a log line of this person, in the station's program folder.
    const QByteArray record =
        formatLogRecord(person.FullName, person.EmployeeID, QDateTime::currentDateTime(), benchlog::passingReading())
            .toLatin1() +
        "\r\n";
    benchfloor::AppendThenAnswer floorEnd(kLine, dir.filePath("FLOORSPOOL.TXT"), record);
    if (floorEnd.fd() < 0) {
        std::fprintf(stderr, "no pseudo-terminal for the floor\n");
        return 1;
    }

    std::vector<double> latencies, floorTimes, toStation, inStation, backToTester, logRecord;
    int unanswered = 0;
    int floorUnanswered = 0;
    int lateRearms = 0;
    std::thread testerSide([&] {
        qint64 quietFrom = nowNs();
        for (int i = 0; i < kLines; ++i) {
            // The station's line, once the station has been quiet as long as before the floor's.
            std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(quietFrom)) + kBeforeLine);
            const int rearmsBefore = window.rearms();
            window.wholeLineNs = 0;
            qint64 sentNs = 0;
            qint64 answeredNs = 0;
            const bool replied = benchfloor::timeLine(tester, kLine, kBeforeLastCharacter, sentNs, answeredNs);
            const qint64 wholeLineNs = window.wholeLineNs.load();
            if (!replied) {
                ++unanswered;
                answeredNs = nowNs();
            } else {
                latencies.push_back(msBetween(sentNs, answeredNs));
                if (wholeLineNs != 0) {
                    toStation.push_back(msBetween(sentNs, wholeLineNs));
                    inStation.push_back(msBetween(wholeLineNs, window.handedNs.load()));
                    backToTester.push_back(msBetween(window.handedNs.load(), answeredNs));
                }
            }
            // A tester starts its next reading only after the station has answered with DTR and re-armed.
            window.waitForRearm(rearmsBefore, Clock::now() + kRearmWait);
            if (replied)
                logRecord.push_back(double(window.logNs.load()) / 1e6);
            quietFrom = std::max(answeredNs, window.rearmedNs.load());
            if (msBetween(answeredNs, quietFrom) > std::chrono::duration<double, std::milli>(kBeforeLine).count())
                ++lateRearms;

            // The floor's line, after the same quiet time.
            std::this_thread::sleep_until(Clock::time_point(std::chrono::nanoseconds(quietFrom)) + kBeforeLine);
            qint64 floorSentNs = 0;
            qint64 floorAnsweredNs = 0;
            if (benchfloor::timeLine(floorEnd.fd(), kLine, kBeforeLastCharacter, floorSentNs, floorAnsweredNs))
                floorTimes.push_back(msBetween(floorSentNs, floorAnsweredNs));
            else
                ++floorUnanswered;
            quietFrom = nowNs();
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    testerSide.join();
    comm.close();
    ::close(tester);
    ::close(slave);

    if (latencies.empty() || floorTimes.empty()) {
        std::printf("no replies\n");
        return 1;
    }
    // A line left unanswered counts as the slowest reply of all.
    const size_t answered = latencies.size();
    latencies.insert(latencies.end(), size_t(unanswered), 1e9);
    floorTimes.insert(floorTimes.end(), size_t(floorUnanswered), 1e9);
    std::sort(latencies.begin(), latencies.end());
    std::sort(floorTimes.begin(), floorTimes.end());
    const double p99 = percentile(latencies, 99);
    const double floor = percentile(floorTimes, 99);
    std::printf("TesterReplyBench: %zu lines answered, %d unanswered (floor: %d unanswered%s)\n", answered, unanswered,
                floorUnanswered, floorEnd.failed() ? ", its append FAILED" : "");
    std::printf("  71st character to result byte: median %.3f ms, 90th percentile %.3f ms, worst answered %.3f ms\n",
                percentile(latencies, 50), percentile(latencies, 90), latencies[answered - 1]);
    std::printf("  the floor's round trip: median %.3f ms, 90th percentile %.3f ms\n", percentile(floorTimes, 50),
                percentile(floorTimes, 90));
    std::printf("  where the station's time goes, line by line:\n");
    printSpread("tester's 71st character to the station holding it", toStation);
    printSpread("the station holding the line to the reply handed over", inStation);
    printSpread("the reply handed over to the tester reading it", backToTester);
    printSpread("after the reply: the log record (with its sync)", logRecord);
    std::printf("  lines after which the station re-armed later than %lld ms after its reply: %d\n",
                static_cast<long long>(kBeforeLine.count()), lateRearms);
    const double ratio = floor > 0 ? p99 / floor : 0;
    // A floor that could not append, or left a line unanswered, is no floor.
    const bool met = floor > 0 && !floorEnd.failed() && floorUnanswered == 0 && ratio <= kGoal;
    std::printf("  99th percentile over %d lines: %.3f ms   floor %.3f ms   ratio %.2f   goal <= %.1f x floor%s\n",
                kLines, p99, floor, ratio, kGoal, met ? "" : "   MISSED");
    std::printf("  (the floor: the 99th percentile of the same line's last character to a byte back, over a "
                "pseudo-terminal to a thread that first appends a %lld-byte line to a file in the station's folder "
                "and syncs it (open, write, fsync, close), after the same quiet times)\n",
                static_cast<long long>(record.size()));
    return met ? 0 : 2;
}
