// How fast the station answers the tester: from the 71st character of a line written on the tester's side
// of a pseudo-terminal to the result byte read back there, through the real serial port, the tester link,
// the judgement and the reply. The tester is played on a thread of its own so that its clock runs while the
// station's event loop does.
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
#include <cstdio>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kLines = 1000;
constexpr double kTargetMs = 5.0;
const QByteArray kLine = "W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<60.00M";

// The test window reduced to what a judgement drives at the tester: the reply and the re-arming.
class BenchWindow final : public JudgeHooks, public TesterLinkWindow {
public:
    BenchWindow(TesterLink& link, const EmployeeRecord& person) : m_link(link), m_person(person) {}

    void judgeReading() override { JudgeReading(*this, m_person); }
    void SendResultCodeToTester(const TesterReply& reply) override { m_link.SendResultCodeToTester(reply); }
    void ResetTesterInput() override { m_link.ResetTesterInput(); }

    void restartLeaveTimer(int) override {}
    void showReceived(const QString&) override {}
    void focusCancelButton() override {}
    void unloadTestWindows() override {}
    void showResultLabels(const Judgement&) override {}
    void stopPressAnimation() override {}
    void startPressAnimation() override {}
    void showResultPictures() override {}
    void showPassMessage(const QString&, const QString&) override {}
    void ShowTestProblem(const QString&, const QString&) override {}
    void PrintPassLabel(const EmployeeRecord&) override {}
    void showPressPrompt() override {}
    void showSimulator() override {}
    void closeTestWindow() override {}

private:
    TesterLink& m_link;
    EmployeeRecord m_person;
};

bool waitReadable(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// The floor: the 99th percentile of a byte's round trip over a pseudo-terminal pair to a thread that answers it
// at once, in milliseconds.
double ptyRoundTripMs(int trips)
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return -1;
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    std::thread echo([&] {
        char c = 0;
        for (int i = 0; i < trips && waitReadable(slave, 1000) && ::read(slave, &c, 1) == 1; ++i)
            if (::write(slave, &c, 1) != 1)
                break;
    });
    std::vector<double> times;
    for (int i = 0; i < trips; ++i) {
        const auto start = std::chrono::steady_clock::now();
        char c = 'W';
        if (::write(master, &c, 1) != 1 || !waitReadable(master, 1000) || ::read(master, &c, 1) != 1)
            break;
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    echo.join();
    ::close(master);
    ::close(slave);
    if (times.empty())
        return -1;
    std::sort(times.begin(), times.end());
    return times[(times.size() * 99 + 99) / 100 - 1];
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

    std::vector<double> latencies;
    std::atomic<int> unanswered{0};
    std::thread testerSide([&] {
        using Clock = std::chrono::steady_clock;
        for (int i = 0; i < kLines; ++i) {
            // The station re-arms after the reply's DTR pulse and the log line.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            if (::write(tester, kLine.constData(), size_t(kLine.size() - 1)) != kLine.size() - 1)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const auto start = Clock::now();
            if (::write(tester, kLine.constData() + kLine.size() - 1, 1) != 1)
                break;
            if (!waitReadable(tester, 1000)) {
                ++unanswered;
                continue;
            }
            char reply = 0;
            if (::read(tester, &reply, 1) == 1)
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    testerSide.join();
    comm.close();
    ::close(tester);
    ::close(slave);

    if (latencies.empty()) {
        std::printf("no replies\n");
        return 1;
    }
    // A line left unanswered counts as the slowest reply of all.
    for (int i = 0; i < unanswered.load(); ++i)
        latencies.push_back(1e9);
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&latencies](int p) {
        const size_t rank = (latencies.size() * size_t(p) + 99) / 100;
        return latencies[std::max<size_t>(rank, 1) - 1];
    };
    const double p99 = percentile(99);
    std::printf("TesterReplyBench: %zu lines answered, %d unanswered\n", latencies.size() - size_t(unanswered.load()),
                unanswered.load());
    const double worstAnswered = latencies[latencies.size() - 1 - size_t(unanswered.load())];
    std::printf("  71st character to result byte: median %.3f ms, 90th percentile %.3f ms, worst answered %.3f ms\n",
                percentile(50), percentile(90), worstAnswered);
    const double floor = ptyRoundTripMs(kLines);
    std::printf("  99th percentile over %d lines: %.3f ms   floor %.3f ms   ratio %.1f   goal < %.0f ms%s\n", kLines,
                p99, floor, floor > 0 ? p99 / floor : 0.0, kTargetMs, p99 < kTargetMs ? "" : "   MISSED");
    std::printf("  (the floor: the 99th percentile of a byte's round trip over a pseudo-terminal to a thread that "
                "answers at once)\n");
    return p99 < kTargetMs ? 0 : 2;
}
