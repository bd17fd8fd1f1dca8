// Start-up to the main window: the built station, started in a program directory of its own (the demo's
// settings, a records file of 100,000 employees, or as many as --employees N asks, COM1 linked to a pseudo-terminal
// and the demo's label printer), timed from its start until its main window is mapped on a private Xvfb. Measured
// the same way in the same run, in turns with it, are an empty Qt main window (bench/EmptyQtWindow.cpp) and the
// plain read of the same records in a fresh process (the first read's floor of FirstReadBench). Without the option
// it runs at 100,000 employees and at 1,000.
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

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace {

constexpr int kRuns = 5;
const char* const kUnderPrinter = "--under-printer";
const char* const kEmployees = "--employees";
const char* const kReadFloor = "--read-floor";

// A large table's start-up is mostly its records' read: it is held against the empty window plus the plain read of
// those records. A small table's is mostly the window's: it is held against the empty window alone.
struct StartUpGoal {
    int employees;
    bool withRead;
    double times;
};
constexpr StartUpGoal kGoals[] = {{100000, true, 1.5}, {1000, false, 4.0}};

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
bool makeProgramDir(const QString& dir, int employees)
{
    const QDir demo(QStringLiteral(ESD_SOURCE_DIR "/src/resources/demo"));
    for (const QString& name : demo.entryList(QDir::Files))
        if (!QFile::copy(demo.filePath(name), dir + u'/' + name))
            return false;
    return QFile::remove(dir + QStringLiteral("/NAMES.TXT")) &&
           benchnames::writeFile(dir + QStringLiteral("/NAMES.TXT"), benchnames::makeFile(employees));
}

// The floor's read in a fresh process, as the station's is: its own timing of the read, -1 when it failed.
double readFloorInChild(const QString& names, int employees)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kReadFloor), names});
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> out = child.readAllStandardOutput().simplified().split(' ');
    bool ok = false;
    const double seconds = out.size() == 2 && out[1].toLongLong() == employees ? out[0].toDouble(&ok) : -1;
    return ok ? seconds : -1;
}

// The child's side of the floor's read: its seconds and the records it kept.
int readFloor(const QString& names)
{
    qsizetype records = 0;
    const double seconds = benchnames::keptFieldsReadSeconds(names, &records);
    std::printf("%.6f %lld\n", seconds, static_cast<long long>(records));
    return seconds < 0 ? 1 : 0;
}

// Five pairs at `employees`; 0 when the goal was met or none is set, 2 when it was missed, 1 when a run failed.
int measureAt(const XServer& server, int employees)
{
    QTemporaryDir dir;
    if (!makeProgramDir(dir.path(), employees)) {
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
    const StartUpGoal* goal = nullptr;
    for (const StartUpGoal& g : kGoals)
        if (g.employees == employees)
            goal = &g;
    const bool withRead = !goal || goal->withRead;

    benchnames::Pairs pairs;
    bool answeredBox = false;
    for (int i = 0; i < kRuns; ++i) {
        const Launch e = timeToMainWindow(server, QStringLiteral(ESD_EMPTY_WINDOW_PATH), dir.path(),
                                          QStringLiteral("Empty Qt window"));
        const double read = readFloorInChild(dir.filePath(QStringLiteral("NAMES.TXT")), employees);
        const Launch s = timeToMainWindow(server, QStringLiteral(ESD_STATION_PATH), dir.path(),
                                          QStringLiteral(" ESD PROTECTION TEST LOG"));
        if (e.seconds < 0 || s.seconds < 0) {
            std::fprintf(stderr, "a window was not mapped within 30 s\n");
            return 1;
        }
        if (read < 0) {
            std::fprintf(stderr, "the floor's read of the records failed\n");
            return 1;
        }
        pairs.add(s.seconds, e.seconds + (withRead ? read : 0));
        answeredBox = answeredBox || s.answeredPrinterBox;
        std::printf("  run %d: station %.3f s, empty Qt window %.3f s, records read %.3f s\n", i + 1, s.seconds,
                    e.seconds, read);
    }
    ::close(tester);
    ::close(slave);
    if (answeredBox)
        std::printf("  (no print server: the printer box was answered by the bench, its time counted)\n");
    std::printf(
        "start-up to the main window, %d employees, %d pairs in turns, medians; the floor: %s\n", employees, kRuns,
        withRead ? "an empty Qt window plus the plain read of the records in a fresh process" : "an empty Qt window");
    const QString what = QStringLiteral("start-up to the main window, %1 employees").arg(employees);
    if (!goal) {
        std::printf("%-44s %8.4f s   floor %8.4f s   ratio %5.2f   (no goal is set at %d employees)\n",
                    qPrintable(what), benchnames::median(pairs.figures), benchnames::median(pairs.floors),
                    pairs.ratio(), employees);
        return 0;
    }
    return pairs.print(what.toLatin1().constData(), goal->times) ? 0 : 2;
}

// At each number of employees in `counts`, one after the other on one Xvfb.
int measure(const std::vector<int>& counts)
{
    XServer server;
    QString why;
    if (!server.start(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    int worst = 0;
    for (const int employees : counts) {
        const int result = measureAt(server, employees);
        if (result == 1)
            return 1;
        worst = std::max(worst, result);
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String(kReadFloor))
        return readFloor(args[1]);
    const bool underPrinter = !args.isEmpty() && args[0] == QLatin1String(kUnderPrinter);
    if (underPrinter)
        args.removeFirst();
    std::vector<int> counts;
    if (args.size() == 2 && args[0] == QLatin1String(kEmployees) && args[1].toInt() > 0) {
        counts.push_back(args[1].toInt());
    } else if (args.isEmpty()) {
        for (const StartUpGoal& g : kGoals)
            counts.push_back(g.employees);
    } else {
        std::fprintf(stderr, "usage: %s [%s N]\n", argv[0], kEmployees);
        return 2;
    }
    // The demo's label printer, a private print server, serves every run; the station finds its default queue.
    const QString printer = QStringLiteral(ESD_SOURCE_DIR "/scripts/demo-printer.sh");
    if (!underPrinter && QFile::exists(printer)) {
        QTemporaryDir labels;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(printer, QStringList{labels.path(), QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                                         QString::fromLatin1(kUnderPrinter)} +
                                 args);
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
            return 1;
        return child.exitCode();
    }
    return measure(counts);
}
