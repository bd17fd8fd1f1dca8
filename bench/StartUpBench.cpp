// Start-up to the main window: the built station, started in a program directory of its own (the demo's
// settings, a records file of 100,000 employees, COM1 linked to a pseudo-terminal and the demo's label printer),
// timed from its start until its main window is mapped on a private Xvfb. The floor, measured the same way in
// the same run, is an empty Qt main window (bench/EmptyQtWindow.cpp).
#include "BenchFloor.h"
#include "NamesFileMaker.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

constexpr int kRecords = 100000;
constexpr int kRuns = 5;
constexpr double kGoal = 4.0;
const char* const kUnderPrinter = "--under-printer";

// The title a mapped top-level window bears (_NET_WM_NAME, else WM_NAME).
QString windowTitle(Display* x, Window w)
{
    const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    QString title;
    if (XGetWindowProperty(x, w, netName, 0, 1024, False, utf8, &type, &format, &items, &after, &data) == Success &&
        data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
        XFree(data);
    }
    if (title.isEmpty()) {
        char* name = nullptr;
        if (XFetchName(x, w, &name) && name) {
            title = QString::fromLocal8Bit(name);
            XFree(name);
        }
    }
    return title;
}

struct Launch {
    double seconds = -1;
    bool answeredPrinterBox = false;
};

// Starts `program` in `dir` and waits until a top-level window whose title ends with `titleEnd` is mapped.
// A printer box on the way (no print server) is answered at once, as an operator's Return would.
Launch timeToMainWindow(const XServer& server, const QString& program, const QString& dir, const QString& titleEnd)
{
    Launch out;
    Display* x = XOpenDisplay(server.display().toLatin1().constData());
    if (!x)
        return out;
    const Window root = DefaultRootWindow(x);
    XSelectInput(x, root, SubstructureNotifyMask);
    XSync(x, False);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), server.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    bool mapped = false;
    while (!mapped && timer.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        if (XPending(x) == 0) {
            pollfd p{ConnectionNumber(x), POLLIN, 0};
            ::poll(&p, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(x, &event);
        if (event.type != MapNotify)
            continue;
        const double at = benchfloor::seconds(timer);
        const QString title = windowTitle(x, event.xmap.window);
        if (title.endsWith(titleEnd)) {
            out.seconds = at;
            mapped = true;
        } else if (title == QStringLiteral("esdlog")) {
            out.answeredPrinterBox = true;
            const QString id = QString::number(event.xmap.window);
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), id});
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        }
    }
    process.kill();
    process.waitForFinished(5000);
    XCloseDisplay(x);
    return out;
}

// The program directory of the demo, with the full records file; COM1 stands for the tester's port.
bool makeProgramDir(const QString& dir)
{
    const QDir demo(QStringLiteral(ESD_SOURCE_DIR "/src/resources/demo"));
    for (const QString& name : demo.entryList(QDir::Files))
        if (!QFile::copy(demo.filePath(name), dir + u'/' + name))
            return false;
    return QFile::remove(dir + QStringLiteral("/NAMES.TXT")) &&
           benchnames::writeFile(dir + QStringLiteral("/NAMES.TXT"), benchnames::makeFile(kRecords));
}

int measure()
{
    XServer server;
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    QTemporaryDir dir;
    if (!makeProgramDir(dir.path())) {
        std::fprintf(stderr, "cannot make the program directory in %s\n", qPrintable(dir.path()));
        return 1;
    }
    int tester = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&tester, &slave, name, nullptr, nullptr) != 0 ||
        !QFile::link(QString::fromLocal8Bit(name), dir.filePath(QStringLiteral("COM1")))) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }

    benchnames::Pairs pairs;
    bool answeredBox = false;
    for (int i = 0; i < kRuns; ++i) {
        const Launch e = timeToMainWindow(server, QStringLiteral(ESD_EMPTY_WINDOW_PATH), dir.path(),
                                          QStringLiteral("Empty Qt window"));
        const Launch s = timeToMainWindow(server, QStringLiteral(ESD_STATION_PATH), dir.path(),
                                          QStringLiteral(" ESD PROTECTION TEST LOG"));
        if (e.seconds < 0 || s.seconds < 0) {
            std::fprintf(stderr, "a window was not mapped within 30 s\n");
            return 1;
        }
        pairs.add(s.seconds, e.seconds);
        answeredBox = answeredBox || s.answeredPrinterBox;
        std::printf("  run %d: station %.3f s, empty Qt window %.3f s\n", i + 1, s.seconds, e.seconds);
    }
    ::close(tester);
    ::close(slave);
    if (answeredBox)
        std::printf("  (no print server: the printer box was answered by the bench, its time counted)\n");
    std::printf("start-up to the main window, %d employees, %d pairs of the station and an empty Qt window in turns, "
                "medians:\n",
                kRecords, kRuns);
    return pairs.print("start-up to the main window", kGoal) ? 0 : 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The demo's label printer, a private print server, serves every run; the station finds its default queue.
    const QString printer = QStringLiteral(ESD_SOURCE_DIR "/scripts/demo-printer.sh");
    if (!(argc > 1 && std::strcmp(argv[1], kUnderPrinter) == 0) && QFile::exists(printer)) {
        QTemporaryDir labels;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(printer, {labels.path(), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                              QString::fromLatin1(kUnderPrinter)});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
            return 1;
        return child.exitCode();
    }
    return measure();
}
