#include "acceptance/support/Station.h"
#include "support/CupsTestServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr quint32 kReturn = 0xff0d;

/** A VNC viewer reduced to what the test needs: the handshake, its own pixel format, one pixel, a key. */
class Viewer {
public:
    Viewer() = default;
    ~Viewer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    /** Connects to 127.0.0.1:`port` and completes the handshake (protocol 3.3, no password); the server's version. */
    std::optional<QByteArray> connect(int port)
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket < 0 || ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return std::nullopt;
        QByteArray version(12, '\0');
        if (!read(version.data(), 12) || !version.startsWith("RFB ") || !write(QByteArray("RFB 003.003\n")))
            return std::nullopt;
        quint8 security[4];
        if (!read(security, 4) || security[3] != 1 || !write(QByteArray(1, '\1')))
            return std::nullopt;
        quint8 init[24];
        if (!read(init, 24))
            return std::nullopt;
        m_width = init[0] << 8 | init[1];
        m_height = init[2] << 8 | init[3];
        m_name = QByteArray(qsizetype(std::min(be32(init + 20), 4096u)), '\0');
        if (!read(m_name.data(), m_name.size()))
            return std::nullopt;
        return version.trimmed();
    }

    /**
     * Asks for 32-bit pixels with red in the lowest byte and blue in the third, the reverse of what an X server
     * of depth 24 holds, and for raw rectangles only.
     */
    bool askRedFirstPixels()
    {
        const quint8 format[20] = {0, 0, 0, 0, 32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 0, 8, 16, 0, 0, 0};
        const quint8 encodings[8] = {2, 0, 0, 1, 0, 0, 0, 0};
        return write(QByteArray(reinterpret_cast<const char*>(format), 20)) &&
               write(QByteArray(reinterpret_cast<const char*>(encodings), 8));
    }

    /** The colour of one pixel of the screen, as red, green and blue, in the format asked for. */
    std::optional<std::array<int, 3>> pixel(int x, int y)
    {
        const quint8 request[10] = {3, 0, quint8(x >> 8), quint8(x), quint8(y >> 8), quint8(y), 0, 1, 0, 1};
        if (!write(QByteArray(reinterpret_cast<const char*>(request), 10)))
            return std::nullopt;
        for (;;) {
            quint8 type = 0;
            if (!read(&type, 1))
                return std::nullopt;
            if (type == 2) // bell
                continue;
            if (type == 3) { // cut text
                quint8 head[7];
                if (!read(head, 7))
                    return std::nullopt;
                QByteArray text(qsizetype(std::min(be32(head + 3), 1u << 20)), '\0');
                if (!read(text.data(), text.size()))
                    return std::nullopt;
                continue;
            }
            if (type != 0)
                return std::nullopt;
            quint8 head[3];
            if (!read(head, 3))
                return std::nullopt;
            std::optional<std::array<int, 3>> colour;
            for (int rects = head[1] << 8 | head[2]; rects > 0; --rects) {
                quint8 rect[12];
                if (!read(rect, 12) || be32(rect + 8) != 0)
                    return std::nullopt;
                const int w = rect[4] << 8 | rect[5], h = rect[6] << 8 | rect[7];
                QByteArray pixels(qsizetype(w) * h * 4, '\0');
                if (!read(pixels.data(), pixels.size()))
                    return std::nullopt;
                const int rx = rect[0] << 8 | rect[1], ry = rect[2] << 8 | rect[3];
                if (x >= rx && x < rx + w && y >= ry && y < ry + h) {
                    const auto* p = reinterpret_cast<const quint8*>(pixels.constData()) + ((y - ry) * w + (x - rx)) * 4;
                    colour = std::array<int, 3>{p[0], p[1], p[2]};
                }
            }
            if (colour)
                return colour;
        }
    }

    bool press(quint32 keysym) const
    {
        for (const quint8 down : {quint8(1), quint8(0)}) {
            const quint8 event[8] = {
                4, down, 0, 0, quint8(keysym >> 24), quint8(keysym >> 16), quint8(keysym >> 8), quint8(keysym)};
            if (!write(QByteArray(reinterpret_cast<const char*>(event), 8)))
                return false;
        }
        return true;
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    /** The desktop's name, which x11vnc makes of the host and the display it serves: "host:21". */
    QString name() const { return QString::fromLatin1(m_name); }

private:
    static quint32 be32(const quint8* b) { return quint32(b[0]) << 24 | quint32(b[1]) << 16 | b[2] << 8 | b[3]; }

    bool read(void* into, qsizetype count) const
    {
        auto* bytes = static_cast<char*>(into);
        while (count > 0) {
            pollfd p{m_socket, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return false;
            const ssize_t n = ::recv(m_socket, bytes, size_t(count), 0);
            if (n <= 0)
                return false;
            bytes += n;
            count -= n;
        }
        return true;
    }
    bool write(const QByteArray& bytes) const
    {
        return ::send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    int m_socket = -1;
    int m_width = 0;
    int m_height = 0;
    QByteArray m_name;
};

/**
 * `count` different ports on which nothing listens, on IPv4 or IPv6: the kernel's choice for sockets bound to both
 * and held together, so that no VNC server already running on the machine (a demo on 5900) is reached by mistake.
 */
std::vector<int> freePorts(int count)
{
    std::vector<int> sockets;
    std::vector<int> ports;
    for (int i = 0; i < count; ++i) {
        const int s = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int no = 0;
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        socklen_t length = sizeof address;
        if (s >= 0)
            sockets.push_back(s);
        const bool bound = s >= 0 && ::setsockopt(s, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no) == 0 &&
                           ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                           ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        ports.push_back(bound ? ntohs(address.sin6_port) : -1);
    }
    for (const int s : sockets)
        ::close(s);
    return ports;
}

/** A program that holds a port of the kernel's choice as another server would, answering no one. */
class Listener {
public:
    /** On the loopback address or on every address of `family`; every address of AF_INET6 takes IPv4 too. */
    Listener(int family, bool everyAddress) : m_socket(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto* a = reinterpret_cast<sockaddr_in6*>(&address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = everyAddress ? in6addr_any : in6addr_loopback;
            length = sizeof *a;
            const int no = 0;
            ::setsockopt(m_socket, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        } else {
            auto* a = reinterpret_cast<sockaddr_in*>(&address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(everyAddress ? INADDR_ANY : INADDR_LOOPBACK);
            length = sizeof *a;
        }
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(m_socket, 4) != 0 || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                                          : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    }
    ~Listener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    /** The port held, or -1 when it could not listen. */
    int port() const { return m_port; }

private:
    int m_socket;
    int m_port = -1;
};

/** scripts/vnc-serve.sh serving a command on a free port, without a display of the caller's. */
class Served {
public:
    /** Starts the script on `port` in `workingDir` with the screen `size` ("1024x768"; empty for the script's own). */
    Served(int port, const QStringList& command, const QString& workingDir = {}, const QString& size = {})
        : m_port(port)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("LC_ALL"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
        if (!size.isEmpty())
            env.insert(QStringLiteral("VNC_SIZE"), size);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workingDir);
        m_process.start(QStringLiteral("bash"),
                        QStringList{QStringLiteral(ESD_SCRIPTS_DIR "/vnc-serve.sh"), QString::number(m_port)} +
                            command);
    }
    ~Served() { stop(); }
    Served(const Served&) = delete;
    Served& operator=(const Served&) = delete;

    /**
     * Waits until the script says that its server listens on the port, which it prints after the display; the
     * display, or empty when the script ended or took too long.
     */
    QString waitUntilServed()
    {
        const QString served = QStringLiteral("VNC_PORT=%1\n").arg(m_port);
        m_process.waitForStarted(5000);
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && !m_out.contains(served) && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(100);
            m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        }
        const qsizetype at = m_out.indexOf(QLatin1String("DISPLAY="));
        return m_out.contains(served) && at >= 0 ? m_out.mid(at + 8).section(u'\n', 0, 0).trimmed() : QString();
    }
    /** The script's own ending stops its servers; a kill would leave them running. */
    void stop()
    {
        if (m_process.state() == QProcess::Starting)
            m_process.waitForStarted(5000);
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            if (!m_process.waitForFinished(20000))
                m_process.kill();
        }
    }
    /** What the script and its command printed, standard output first. */
    QString output()
    {
        m_out += QString::fromLocal8Bit(m_process.readAllStandardOutput());
        return m_out + QString::fromLocal8Bit(m_process.readAllStandardError());
    }

    int port() const { return m_port; }
    QProcess& process() { return m_process; }

private:
    int m_port;
    QProcess m_process;
    QString m_out;
};

/** xdotool on `display`; its output, or nothing when it failed. */
std::optional<QString> xdotool(const QString& display, const QStringList& args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(5000) || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

/** The geometry of the first visible window whose caption matches `pattern`, as xdotool prints it. */
std::optional<QRect> windowGeometry(const QString& display, const QString& pattern)
{
    const auto ids = xdotool(display, {"search", "--onlyvisible", "--name", pattern});
    if (!ids || ids->isEmpty())
        return std::nullopt;
    const auto shell = xdotool(display, {"getwindowgeometry", "--shell", ids->split(u'\n').first()});
    if (!shell)
        return std::nullopt;
    int values[4] = {-1, -1, -1, -1};
    for (const QString& line : shell->split(u'\n')) {
        const QStringList kv = line.split(u'=');
        const QStringList names = {"X", "Y", "WIDTH", "HEIGHT"};
        if (kv.size() == 2 && names.contains(kv[0]))
            values[names.indexOf(kv[0])] = kv[1].toInt();
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

/** The folders that the programs whose windows show on `display` run in, each once. */
QStringList foldersOfWindows(const QString& display)
{
    QStringList folders;
    const auto ids = xdotool(display, {"search", "--onlyvisible", "--name", "."});
    for (const QString& id : ids ? ids->split(u'\n', Qt::SkipEmptyParts) : QStringList()) {
        const auto pid = xdotool(display, {"getwindowpid", id});
        const QString folder = pid ? QFileInfo(QStringLiteral("/proc/%1/cwd").arg(*pid)).symLinkTarget() : QString();
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

// The headless demo as scripts/run-station.sh serves it: the station on an X display of its own (Xvfb), served
// by x11vnc on 127.0.0.1. A viewer that asks for its own pixel format gets true colours, and its keys reach the
// station's windows: Enter at the viewer gets past the printer box and the title window to the name list and a test.
TEST(ServedOverVnc, TheStationRunsOnXAndTheViewerGetsTrueColoursAndTheKeyboard)
{
    QTemporaryDir noServer;
    CupsServerOverride cups(QFile::encodeName(noServer.filePath(QStringLiteral("none.sock"))));
    ProgramDir dir;
    dir.writeSettings();
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
    TesterPty tester;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));

    Served served(freePorts(1)[0], {QStringLiteral(ESD_PROGRAM)}, dir.path(), QStringLiteral("1024x768"));
    const int port = served.port();
    ASSERT_GT(port, 0);
    ASSERT_TRUE(served.process().waitForStarted(5000));
    const QString display = served.waitUntilServed();
    if (display.isEmpty()) {
        served.stop();
        FAIL() << "scripts/vnc-serve.sh served no display: " << served.output().toStdString();
    }

    // Only the loopback address of IPv4 takes viewers.
    const int v6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 loopback6{};
    loopback6.sin6_family = AF_INET6;
    loopback6.sin6_port = htons(quint16(port));
    loopback6.sin6_addr = in6addr_loopback;
    EXPECT_NE(::connect(v6, reinterpret_cast<sockaddr*>(&loopback6), sizeof loopback6), 0)
        << "the VNC server also listens on IPv6";
    ::close(v6);

    Viewer viewer;
    const std::optional<QByteArray> version = viewer.connect(port);
    ASSERT_TRUE(version) << "no VNC server answers on 127.0.0.1:" << port;
    EXPECT_TRUE(version->startsWith("RFB 003.")) << version->toStdString();
    EXPECT_EQ(viewer.width(), 1024);
    EXPECT_EQ(viewer.height(), 768);
    ASSERT_TRUE(viewer.askRedFirstPixels());

    // Enter, as someone at the viewer would press it, until the name list is up: the printer box, then the title
    // window (which Enter closes early).
    std::optional<QRect> main;
    for (int attempt = 0; attempt < 30 && served.process().state() == QProcess::Running; ++attempt) {
        main = windowGeometry(display, QStringLiteral("ESD PROTECTION TEST LOG$"));
        if (main && !windowGeometry(display, QStringLiteral("^GRINTALLO TEST LOG$")) &&
            !windowGeometry(display, QStringLiteral("^Check printer")))
            break;
        main.reset();
        ASSERT_TRUE(viewer.press(kReturn));
        QTest::qWait(700);
    }
    ASSERT_TRUE(main) << "the station's main window never showed on the X display " << display.toStdString();

    // The main window's light cyan (red 128, green and blue 255) below its list; swapped it would be yellow.
    QTest::qWait(500);
    const auto colour = viewer.pixel(main->center().x(), main->bottom() - 3);
    ASSERT_TRUE(colour) << "no pixel came back";
    EXPECT_LT((*colour)[0], 200) << "red " << (*colour)[0] << ", green " << (*colour)[1] << ", blue " << (*colour)[2];
    EXPECT_GT((*colour)[1], 200);
    EXPECT_GT((*colour)[2], 200) << "red " << (*colour)[0] << ", green " << (*colour)[1] << ", blue " << (*colour)[2];

    // And Enter at the list starts a test, which answers the tester.
    bool replied = false;
    for (int attempt = 0; attempt < 10 && !replied && served.process().state() == QProcess::Running; ++attempt) {
        ASSERT_TRUE(viewer.press(kReturn));
        QTest::qWait(700);
        tester.drain();
        ASSERT_TRUE(tester.write(kPassLine));
        replied = tester.readByte(1000).has_value();
    }
    EXPECT_TRUE(replied) << "Enter at the viewer never reached the station's windows";
    served.stop();
    if (HasFailure())
        std::cerr << "served output:\n" << served.output().toStdString() << '\n';
}

// A plant's station has a desktop: the served display runs a window manager before the command starts, so the
// windows that a person clicks take the keyboard, as on the station's own screen.
TEST(ServedOverVnc, TheServedDisplayHasAWindowManager)
{
    Served served(freePorts(1)[0], {QStringLiteral("wmctrl"), QStringLiteral("-m")});
    ASSERT_TRUE(served.process().waitForStarted(5000));
    const bool ended = served.process().waitForFinished(30000);
    if (!ended)
        served.stop();
    const QString out = QString::fromLocal8Bit(served.process().readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(served.process().readAllStandardError());
    ASSERT_TRUE(ended) << "scripts/vnc-serve.sh did not end with its command";
    EXPECT_EQ(served.process().exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("Name: Openbox"))) << out.toStdString() << err.toStdString();
}

// Two demos on one machine, each on a port of its own, both served at once: each viewer reaches its own station,
// told apart by the screen size each was given, the display the desktop's name gives, and the folder of the program
// whose windows show there.
TEST(ServedOverVnc, TwoDemosAtOnceEachViewerReachesItsOwnStation)
{
    QTemporaryDir noServer;
    CupsServerOverride cups(QFile::encodeName(noServer.filePath(QStringLiteral("none.sock"))));
    const std::vector<int> ports = freePorts(2);
    ASSERT_GT(ports[0], 0);
    ASSERT_GT(ports[1], 0);
    const std::array<QSize, 2> sizes = {QSize(1024, 768), QSize(800, 600)};
    std::array<ProgramDir, 2> dirs;
    std::array<TesterPty, 2> testers;
    std::vector<std::unique_ptr<Served>> demos;
    for (int i = 0; i < 2; ++i) {
        dirs[i].writeSettings();
        dirs[i].writeNames({employeeLine("Roe", "Tilda", "1-1001")});
        ASSERT_TRUE(testers[i].linkAs(dirs[i].file("COM1")));
        demos.push_back(std::make_unique<Served>(ports[i], QStringList{QStringLiteral(ESD_PROGRAM)}, dirs[i].path(),
                                                 QStringLiteral("%1x%2").arg(sizes[i].width()).arg(sizes[i].height())));
    }
    std::array<QString, 2> displays;
    for (int i = 0; i < 2; ++i) {
        displays[i] = demos[i]->waitUntilServed();
        ASSERT_FALSE(displays[i].isEmpty())
            << "demo " << i << " on port " << ports[i] << " was not served: " << demos[i]->output().toStdString();
    }
    ASSERT_NE(displays[0], displays[1]);

    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(
            QStringLiteral("demo %1 on port %2, display %3").arg(i).arg(ports[i]).arg(displays[i]).toStdString());
        Viewer viewer;
        ASSERT_TRUE(viewer.connect(ports[i])) << "no VNC server answers on 127.0.0.1:" << ports[i];
        EXPECT_EQ(QSize(viewer.width(), viewer.height()), sizes[i]);
        EXPECT_TRUE(viewer.name().endsWith(displays[i])) << viewer.name().toStdString();
        QStringList folders;
        for (int attempt = 0; attempt < 100 && folders.isEmpty(); ++attempt) {
            QTest::qWait(200);
            folders = foldersOfWindows(displays[i]);
        }
        EXPECT_EQ(folders, QStringList{QFileInfo(dirs[i].path()).canonicalFilePath()});
    }
    for (const auto& demo : demos)
        demo->stop();
    if (HasFailure())
        for (const auto& demo : demos)
            std::cerr << "served output:\n" << demo->output().toStdString() << '\n';
}

// A port that another program holds is refused, whichever addresses it listens on, and so is a number that is no
// port: the script ends with an error that names the port and VNC_PORT, and its command never runs.
TEST(ServedOverVnc, APortItCannotServeIsRefused)
{
    struct Case {
        const char* what;
        int family; // of the program that holds the port; 0 for none
        bool everyAddress;
        int port; // when no program holds it
    };
    const Case cases[] = {
        {"held on the IPv4 loopback address", AF_INET, false, 0},
        {"held on every IPv4 address", AF_INET, true, 0},
        {"held on every address, IPv6 and IPv4", AF_INET6, true, 0},
        {"no port number", 0, false, 70000},
        {"port zero", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<Listener> holder;
        if (c.family != 0)
            holder.emplace(c.family, c.everyAddress);
        const int port = holder ? holder->port() : c.port;
        ASSERT_NE(port, -1) << "no program could hold a port";
        Served served(port, {QStringLiteral("echo"), QStringLiteral("the command ran")});
        ASSERT_TRUE(served.process().waitForFinished(30000)) << "scripts/vnc-serve.sh served port " << port;
        const QString out = QString::fromLocal8Bit(served.process().readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(served.process().readAllStandardError());
        EXPECT_NE(served.process().exitCode(), 0);
        EXPECT_TRUE(err.contains(QStringLiteral("127.0.0.1:%1:").arg(port))) << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("VNC_PORT"))) << err.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("VNC_PORT="))) << out.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("the command ran"))) << out.toStdString();
    }
}

} // namespace
