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
#include <unistd.h>

namespace {

constexpr int kLines = 100;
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
    std::sort(latencies.begin(), latencies.end());
    const double median = latencies[latencies.size() / 2];
    const double p90 = latencies[latencies.size() * 9 / 10];
    std::printf("TesterReplyBench: %zu lines answered, %d unanswered\n", latencies.size(), unanswered.load());
    std::printf("  71st character to result byte, median: %.3f ms   (target < %.0f ms)%s\n", median, kTargetMs,
                median < kTargetMs ? "" : "   MISSED");
    std::printf("  90th percentile: %.3f ms, worst: %.3f ms\n", p90, latencies.back());
    return median < kTargetMs ? 0 : 2;
}
