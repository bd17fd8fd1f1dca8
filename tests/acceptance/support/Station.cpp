/*
 * Drives the built station and its surroundings from outside: a window manager, a VNC keyboard, a
 * pseudo-terminal tester, a scratch program directory and the station process itself. Every wait
 * is a bounded poll through waitUntil, so a test fails on time instead of hanging. The X tools
 * (wmctrl, xdotool, xclip) run as short child processes aimed at the XServer's display, and their
 * stdout is the answer. A Station must be started before its window waits mean anything; those
 * waits end early once the program has gone.
 */
#include "acceptance/support/Station.h"

#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <functional>

namespace {

// The sleep between tries, so a wait can overrun its timeout by up to this plus the time one try
// takes.
constexpr int kPollMs = 100;

/** Polls `done` until it holds or `timeoutMs` has passed; the last answer. */
bool waitUntil(int timeoutMs, const std::function<bool()>& done)
{
    // The clock is checked only after a try, so `done` runs at least once even when `timeoutMs` is
    // 0.
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (done())
            return true;
        if (clock.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(kPollMs);
    }
}

/** Ends a child by its process id: SIGTERM, then SIGKILL when it lingers. */
void endByPid(QProcess& process)
{
    // A process that never started or has ended is left alone; its process id would be 0 then.
    if (process.state() == QProcess::NotRunning)
        return;
    const qint64 pid = process.processId();
    // The pid > 0 checks matter: kill with 0 would signal the whole process group, the test runner
    // included.
    if (pid > 0)
        ::kill(pid_t(pid), SIGTERM);
    // Gives the child 3 s to end on SIGTERM, then kills it and waits up to 3 s more, so a stop
    // takes at most about 6 s.
    if (!process.waitForFinished(3000) && pid > 0) {
        ::kill(pid_t(pid), SIGKILL);
        process.waitForFinished(3000);
    }
}

// Puts a backslash before each regex metacharacter, so that "a.b" becomes "a\.b" and a caption is
// matched as literal text in xdotool's pattern.
QString regexEscaped(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (QStringLiteral("\\^$.|?*+()[]{}").contains(c))
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

// ---- WindowManager

WindowManager::~WindowManager()
{
    endByPid(m_process);
}

bool WindowManager::start(QString* why)
{
    // Both tools are needed: openbox manages the screen, and wmctrl both checks that it does and
    // sends close requests. A missing one fails before anything is started.
    for (const char* tool : {"openbox", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            *why = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
            return false;
        }
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!m_process.waitForStarted(5000)) {
        *why = QStringLiteral("openbox did not start: ") + m_process.errorString();
        return false;
    }
    // The wait also ends when openbox exits, so a crash does not cost the full 10 s; the state
    // check after it tells the two outcomes apart. The channels are merged, so readAll carries
    // openbox's own messages.
    const bool up = waitUntil(10000, [&] {
        const auto info = wmctrl({QStringLiteral("-m")});
        return m_process.state() != QProcess::Running || (info && info->contains(QLatin1String("Openbox")));
    });
    if (!up || m_process.state() != QProcess::Running) {
        *why = QStringLiteral("openbox does not manage the screen: ") + QString::fromLocal8Bit(m_process.readAll());
        return false;
    }
    return true;
}

bool WindowManager::requestClose(const QString& windowId) const
{
    bool ok = false;
    // The id is read as a decimal number and passed to wmctrl in hex, so "41943041" becomes
    // "0x2800001". A non-numeric id gives false without running wmctrl.
    const qulonglong id = windowId.toULongLong(&ok);
    return ok && wmctrl({QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("0x%1").arg(id, 0, 16)});
}

std::optional<QString> WindowManager::wmctrl(const QStringList& args) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("wmctrl"), args);
    // A wmctrl that hangs is killed so that it does not outlive the call; a non-zero exit counts
    // as failure as well.
    if (!tool.waitForFinished(5000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

// ---- VncKeyboard

VncKeyboard::~VncKeyboard()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool VncKeyboard::connect(int port, int timeoutMs)
{
    // Each try closes the previous socket and opens a fresh one, since a socket whose connect
    // failed is not retried; the tries go on until the server listens or the time is up.
    const bool connected = XServer::waitUntil(timeoutMs, [&] {
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    });
    if (!connected)
        return false;
    // The protocol's handshake, version 3.3: the server names its version and the security type.
    char version[12];
    // The server opens with 12 bytes such as "RFB 003.008\n"; only the "RFB " prefix is checked,
    // and the reply asks for 3.3, where the server then picks the security type.
    if (!readExactly(version, 12, 5000) || QByteArray(version, 4) != "RFB ")
        return false;
    if (!writeAll("RFB 003.003\n", 12))
        return false;
    char security[4];
    // In 3.3 the security type is a 4-byte big-endian number; a last byte of 1 means no
    // authentication, and any other value makes the connect fail.
    if (!readExactly(security, 4, 5000) || security[3] != 1)
        return false;
    // ClientInit with the shared flag set, so that other viewers connected to the same server are
    // not dropped.
    const char shared = 1;
    if (!writeAll(&shared, 1))
        return false;
    char init[24];
    if (!readExactly(init, 24, 5000))
        return false;
    // ServerInit is 24 fixed bytes, with the name's big-endian length in its last four. The name
    // is read only to finish the handshake, and its size is capped at 4096.
    const quint32 nameLength = quint32(quint8(init[20])) << 24 | quint32(quint8(init[21])) << 16 |
                               quint32(quint8(init[22])) << 8 | quint32(quint8(init[23]));
    QByteArray name(qsizetype(std::min<quint32>(nameLength, 4096)), '\0');
    return readExactly(name.data(), name.size(), 5000);
}

bool VncKeyboard::press(quint32 keysym) const
{
    // Sends two KeyEvent messages (type 4), down then up: flag, two padding bytes and the keysym
    // big-endian, so 0xff0d goes as 0, 0, 0xff, 0x0d.
    for (const char down : {char(1), char(0)}) {
        const char event[8] = {4,
                               down,
                               0,
                               0,
                               char(keysym >> 24),
                               char((keysym >> 16) & 0xff),
                               char((keysym >> 8) & 0xff),
                               char(keysym & 0xff)};
        if (!writeAll(event, 8))
            return false;
    }
    return true;
}

bool VncKeyboard::readExactly(char* bytes, qsizetype count, int timeoutMs) const
{
    qsizetype done = 0;
    QElapsedTimer clock;
    clock.start();
    while (done < count) {
        // The time left is recomputed each round, so `timeoutMs` bounds the whole read, not each
        // poll. A poll that times out or is interrupted just loops; a read of 0 (the server
        // closed) fails.
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p{m_socket, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        const ssize_t n = ::read(m_socket, bytes + done, size_t(count - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool VncKeyboard::writeAll(const char* bytes, qsizetype count) const
{
    qsizetype done = 0;
    while (m_socket >= 0 && done < count) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the test process.
        const ssize_t n = ::send(m_socket, bytes + done, size_t(count - done), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += n;
    }
    return done == count;
}

// ---- TesterPty

TesterPty::TesterPty()
{
    char name[128] = {};
    // When openpty fails, both ends are -1: isOpen is false, and write, readByte and linkAs then
    // fail at once.
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slaveName = QString::fromLocal8Bit(name);
    // Raw both ways, so that no byte is echoed, translated or held back for a line; the station sets the
    // same when it opens its end. Holding the slave open keeps the line up between the station's opens.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

TesterPty::~TesterPty()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

bool TesterPty::linkAs(const QString& linkPath) const
{
    // A symbolic link to the slave's device name; it fails when `linkPath` already exists.
    return isOpen() && QFile::link(m_slaveName, linkPath);
}

bool TesterPty::write(const QByteArray& bytes, int timeoutMs) const
{
    qsizetype done = 0;
    QElapsedTimer clock;
    clock.start();
    // The deadline bounds the whole write. A short write or EAGAIN/EINTR waits up to 50 ms for
    // room; any other error gives false at once.
    while (isOpen() && done < bytes.size() && clock.elapsed() < timeoutMs) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else {
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 50);
        }
    }
    return done == bytes.size();
}

std::optional<quint8> TesterPty::readByte(int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    // The read comes before any wait, so a byte already queued is returned even with a timeout of
    // 0; each wait lasts at most 100 ms.
    while (isOpen()) {
        unsigned char byte = 0;
        const ssize_t n = ::read(m_master, &byte, 1);
        if (n == 1)
            return byte;
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, int(std::min<qint64>(left, 100)));
    }
    return std::nullopt;
}

void TesterPty::drain() const
{
    // readByte(0) returns only bytes already queued, so the loop stops at the first empty read and
    // never waits.
    while (readByte(0)) {
    }
}

// ---- ProgramDir

ProgramDir::ProgramDir() = default;

void ProgramDir::writeSettings(const std::map<int, QString>& values) const
{
    // A missing defaults file leaves KESTROVA.INI unwritten, and nothing reports it.
    QFile source(QStringLiteral(ESD_TEST_DATA_DIR "/SettingsWrittenWithDefaults.ini"));
    if (!source.open(QIODevice::ReadOnly))
        return;
    // Split and joined at '\n' alone, so any '\r' stays at the end of its line and the file keeps
    // its line ends.
    QList<QByteArray> lines = source.readAll().split('\n');
    for (const auto& [key, value] : values) {
        // Keys index the lines counted from 0; keys of 0 or less and keys past the end are
        // skipped, so the first line is never replaced.
        if (key <= 0 || key >= lines.size())
            continue;
        QByteArray& line = lines[key];
        // Only the text before the line's first comma is replaced: "old,rest" with value "Acme"
        // becomes "Acme,rest".
        line = value.toLatin1() + line.mid(line.indexOf(','));
    }
    QFile out(file(QStringLiteral("KESTROVA.INI")));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(lines.join('\n'));
}

void ProgramDir::writeNames(const QStringList& records) const
{
    // CR LF line ends, like the two comment lines and every record after them.
    QByteArray bytes = "# On the following lines put last name, first name, ID, limits and the rest\r\n"
                       "# Example:  Roe, Tilda, 1-1001, -1.000, -1.00, -1.000, -1.00, -1, -1, A\r\n";
    for (const QString& r : records)
        bytes += r.toLatin1() + "\r\n";
    QFile out(file(QStringLiteral("NAMES.TXT")));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

QStringList ProgramDir::logLines() const
{
    // The name is compared without case and the file is opened under the name it has on disk, so
    // "log.txt" is found as well as "LOG.TXT".
    const QStringList entries = QDir(m_dir.path()).entryList(QDir::Files);
    for (const QString& name : entries) {
        if (name.compare(QLatin1String("LOG.TXT"), Qt::CaseInsensitive) != 0)
            continue;
        QFile f(file(name));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Split at CR LF; the empty entry after the final CR LF is dropped, while empty lines
        // inside the log stay.
        QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
    return {};
}

QStringList ProgramDir::waitForLogLines(int count, int timeoutMs) const
{
    QStringList lines;
    // The last read is returned whether or not it reached `count`.
    waitUntil(timeoutMs, [&] {
        lines = logLines();
        return lines.size() >= count;
    });
    return lines;
}

QString employeeLine(const QString& last, const QString& first, const QString& id)
{
    return QStringLiteral("%1, %2, %3, -1.000, -1.00, -1.000, -1.00, -1, -1, A, 01/01/2026, 12/31/2026, 1, "
                          "12/31/2099, %4, 0, , 0")
        .arg(last, first, id, QString(372, u'A'));
}

// ---- Station

Station::Station(const XServer& x) : m_x(x) {}

Station::~Station()
{
    stop();
}

bool Station::start(const QString& programDir, const QString& platform)
{
    // LANG is fixed and LC_ALL, which would override it, is removed, so the program runs in the
    // same locale whatever the runner's environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    env.remove(QStringLiteral("LC_ALL"));
    m_process.setProcessEnvironment(env);
    m_process.setWorkingDirectory(programDir);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(ESD_PROGRAM), {});
    return m_process.waitForStarted(5000);
}

void Station::stop()
{
    endByPid(m_process);
}

bool Station::isRunning() const
{
    return m_process.state() == QProcess::Running;
}

qint64 Station::pid() const
{
    return m_process.processId();
}

bool Station::signal(int number) const
{
    const qint64 id = pid();
    return id > 0 && ::kill(pid_t(id), number) == 0;
}

// What the program wrote is collected here, since readAll hands each byte out only once and
// output() must still show it after the exit.
bool Station::waitForExit(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    const bool ended = m_process.waitForFinished(timeoutMs);
    m_output += m_process.readAll();
    return ended;
}

bool Station::endedCleanly() const
{
    return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == 0;
}

QString Station::output()
{
    // Appends what arrived since the last call, so each call returns everything written so far.
    m_output += m_process.readAll();
    return QString::fromLocal8Bit(m_output);
}

std::optional<QString> Station::xdotool(const QStringList& args) const
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_x.display());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(5000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return std::nullopt;
    }
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QStringList Station::windows(const QString& caption) const
{
    // The search's pattern ignores case; the exact caption is checked on each window found.
    const auto found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                u'^' + regexEscaped(caption) + u'$'});
    QStringList ids;
    if (!found)
        return ids;
    // getwindowname's answer ends in a newline, which is cut off before the exact comparison.
    for (const QString& id : found->split(u'\n', Qt::SkipEmptyParts)) {
        const auto name = xdotool({QStringLiteral("getwindowname"), id});
        if (name && name->chopped(name->endsWith(u'\n') ? 1 : 0) == caption)
            ids << id;
    }
    return ids;
}

std::vector<std::pair<QString, QString>> Station::visibleWindows() const
{
    // An empty pattern matches every name, so this lists each visible window; a window whose name
    // cannot be read gets an empty caption.
    const auto found = xdotool(
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), QStringLiteral("")});
    std::vector<std::pair<QString, QString>> windows;
    for (const QString& id : found.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = xdotool({QStringLiteral("getwindowname"), id}).value_or(QString());
        windows.emplace_back(id, name.chopped(name.endsWith(u'\n') ? 1 : 0));
    }
    return windows;
}

std::optional<QString> Station::waitForWindow(const QString& caption, int timeoutMs) const
{
    QStringList ids;
    // A program that has ended stops the wait early; when several windows match, the first id
    // xdotool listed is returned.
    waitUntil(timeoutMs, [&] {
        ids = windows(caption);
        return !ids.isEmpty() || !isRunning();
    });
    if (ids.isEmpty())
        return std::nullopt;
    return ids.first();
}

std::optional<std::pair<QString, QString>> Station::waitForWindowStartingWith(const QString& prefix,
                                                                              int timeoutMs) const
{
    std::optional<std::pair<QString, QString>> found;
    waitUntil(timeoutMs, [&] {
        // The pattern is anchored only at the start; the prefix is checked again on the name that
        // was read.
        const auto ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                  u'^' + regexEscaped(prefix)});
        for (const QString& id : ids.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
            auto name = xdotool({QStringLiteral("getwindowname"), id});
            if (name && name->endsWith(u'\n'))
                name->chop(1);
            if (name && name->startsWith(prefix)) {
                found = std::make_pair(id, *name);
                return true;
            }
        }
        return !isRunning();
    });
    return found;
}

std::optional<QString> Station::clipboardText() const
{
    QProcess xclip;
    // xclip gets the display as an argument rather than through DISPLAY.
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-display"), m_x.display()});
    if (!xclip.waitForFinished(5000) || xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

bool Station::waitForNoWindow(const QString& caption, int timeoutMs) const
{
    return waitUntil(timeoutMs, [&] { return windows(caption).isEmpty(); });
}

std::optional<QString> Station::waitForMainWindow(int timeoutMs, const QString& caption)
{
    const QString mainCaption = caption.isEmpty() ? QStringLiteral(" ESD PROTECTION TEST LOG") : caption;
    std::optional<QString> found;
    // Each round: an ended program ends the wait with nothing, and a main window ends it with its
    // id. Otherwise Return goes to the printer box, on every round while it is still shown. The
    // flag is set only when both focusing it and the key press succeeded.
    waitUntil(timeoutMs, [&] {
        if (!isRunning())
            return true;
        const QStringList main = windows(mainCaption);
        if (!main.isEmpty()) {
            found = main.first();
            return true;
        }
        // The printer box bears the program's name; it comes before the main window is shown.
        const QStringList box = windows(QStringLiteral("esdlog"));
        if (!box.isEmpty() && focus(box.first()) && keys({QStringLiteral("Return")}))
            m_answeredPrinterBox = true;
        return false;
    });
    return found;
}

std::optional<QString> Station::focusedWindow() const
{
    const auto id = xdotool({QStringLiteral("getwindowfocus")});
    if (!id)
        return std::nullopt;
    return id->trimmed();
}

bool Station::focus(const QString& windowId) const
{
    // --sync makes xdotool wait until the focus has actually moved, so the keys that follow reach
    // this window.
    return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId}).has_value();
}

bool Station::keys(const QStringList& names) const
{
    // 50 ms between keys, as in type().
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + names)
        .has_value();
}

bool Station::type(const QString& text) const
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), text}).has_value();
}

bool Station::movePointerAway() const
{
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("0"), QStringLiteral("0")})
        .has_value();
}

std::optional<QString> Station::startAtIdentification(const QString& programDir)
{
    if (!start(programDir))
        return std::nullopt;
    const auto main = waitForMainWindow();
    // The order matters: the title window must be gone (up to 10 s) before the main window is
    // given the keyboard.
    if (!main || !waitForNoWindow(QStringLiteral("GRINTALLO TEST LOG"), 10000) || !focus(*main))
        return std::nullopt;
    return main;
}
