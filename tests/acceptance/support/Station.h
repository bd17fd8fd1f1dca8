#pragma once

/*
 * Driving the built station from outside, the way an operator and a tester do. Every wait is bounded.
 *
 *   XServer x;                                     // a private Xvfb display
 *   if (QString why; !x.start(&why)) FAIL() << why.toStdString();
 *   ProgramDir dir;                                // a scratch program directory
 *   dir.writeSettings({{4, "Acme Inc."}});         // KESTROVA.INI: the defaults, key 4 (line 4) changed
 *   dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
 *   TesterPty tester;                              // the tester's end of COM1
 *   tester.linkAs(dir.file("COM1"));
 *   Station station(x);                            // esdlog on that display
 *   station.start(dir.path());
 *   auto main = station.waitForMainWindow();       // answers the printer box on the way
 *   station.waitForNoWindow("GRINTALLO TEST LOG"); // the title window's 5 s
 *   station.focus(*main); station.keys({"Return"});
 *   tester.write(kPassLine);                        // the tester's line
 *   auto reply = tester.readByte(5000);             // the result byte
 *   QStringList log = dir.waitForLogLines(1, 5000); // LOG.TXT
 *
 * Windows are found by their exact caption with `xdotool search --name`; keys go through `xdotool key`
 * to the window that has the X input focus (there is no window manager, so focus() sets it).
 */

#include "support/XvfbServer.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <utility>
#include <vector>

/** A 71-character tester line of the 100-megohm scale that every strap passes with the tester's limits. */
inline constexpr char kPassLine[] = "W=05.67M=OK, L=30.12M=OK, R=40.45M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M";

/** A window manager (openbox) on an X server, for what only a window manager does: close requests, focus. */
class WindowManager {
public:
    explicit WindowManager(const XServer& x) : m_x(x) {}
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    /** Starts openbox and waits until it manages the screen; false with the reason when it does not. */
    bool start(QString* why);
    /** Asks the window to close, as Alt+F4 or a panel does (`wmctrl -c`: through the window manager). */
    bool requestClose(const QString& windowId) const;

private:
    std::optional<QString> wmctrl(const QStringList& args) const;

    const XServer& m_x;
    QProcess m_process;
};

/** A VNC viewer of a station served over VNC, reduced to what a keyboard does. */
class VncKeyboard {
public:
    VncKeyboard() = default;
    ~VncKeyboard();
    VncKeyboard(const VncKeyboard&) = delete;
    VncKeyboard& operator=(const VncKeyboard&) = delete;

    /** Connects to the server on 127.0.0.1:`port` and completes the handshake, within `timeoutMs`. */
    bool connect(int port, int timeoutMs);
    /** Presses and releases a key (an X keysym, 0xff0d for Return). */
    bool press(quint32 keysym) const;

private:
    bool readExactly(char* bytes, qsizetype count, int timeoutMs) const;
    bool writeAll(const char* bytes, qsizetype count) const;

    int m_socket = -1;
};

/** A pseudo-terminal standing in for the tester: the station opens the slave as COM1, the test plays the master. */
class TesterPty {
public:
    TesterPty();
    ~TesterPty();
    TesterPty(const TesterPty&) = delete;
    TesterPty& operator=(const TesterPty&) = delete;

    bool isOpen() const { return m_master >= 0; }
    /** Links `linkPath` (such as the program directory's COM1) to the slave device. */
    bool linkAs(const QString& linkPath) const;
    /** Sends bytes as the tester does, all at once; false when they are not all taken within `timeoutMs`. */
    bool write(const QByteArray& bytes, int timeoutMs = 5000) const;
    /** The next byte the station sent, or nothing within `timeoutMs`. */
    std::optional<quint8> readByte(int timeoutMs) const;
    /** Drops whatever the station sent so far. */
    void drain() const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slaveName;
};

/** A scratch program directory, deleted afterwards. */
class ProgramDir {
public:
    ProgramDir();
    QString path() const { return m_dir.path() + u'/'; }
    QString file(const QString& name) const { return path() + name; }

    /** KESTROVA.INI from the test data's defaults with the values of the given keys (line numbers) replaced. */
    void writeSettings(const std::map<int, QString>& values = {}) const;
    /** NAMES.TXT: the two comment lines, then these records. */
    void writeNames(const QStringList& records) const;
    /** The lines of LOG.TXT, without line ends; empty when there is none. */
    QStringList logLines() const;
    /** Waits until LOG.TXT holds at least `count` lines and returns them (fewer when the time ran out). */
    QStringList waitForLogLines(int count, int timeoutMs) const;

private:
    QTemporaryDir m_dir;
};

/** One records-file line of an employee who may test today: DIP-switch limits, both straps required. */
QString employeeLine(const QString& last, const QString& first, const QString& id);

/** The built esdlog, started in a program directory on an X display and stopped by its process id. */
class Station {
public:
    /** The program on the display of `x`, which must outlive it (it may be started later). */
    explicit Station(const XServer& x);
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    /**
     * Starts the program with the program directory as its working directory; false when it did not start.
     * `platform` is the window platform it runs on: the X display, or e.g. "vnc:port=5977" for a station
     * served over VNC.
     */
    bool start(const QString& programDir, const QString& platform = QStringLiteral("xcb"));
    /** Ends the program: SIGTERM, then SIGKILL when it has not gone within 3 s. */
    void stop();
    bool isRunning() const;
    qint64 pid() const;
    /** Sends a signal to the program. */
    bool signal(int number) const;
    /** Waits until the program has ended; false when it still runs. */
    bool waitForExit(int timeoutMs);
    /** The program ended by itself with exit code 0 (not by a signal). */
    bool endedCleanly() const;
    /** What the program wrote to stdout and stderr so far (for failure messages). */
    QString output();

    /** The visible windows whose caption is exactly `caption`. */
    QStringList windows(const QString& caption) const;
    /** All visible windows, each as its id and its caption (empty for a window without one). */
    std::vector<std::pair<QString, QString>> visibleWindows() const;
    /** Waits until a visible window has exactly this caption; its id, or nothing when the time ran out. */
    std::optional<QString> waitForWindow(const QString& caption, int timeoutMs) const;
    /** Waits until a visible window's caption begins with `prefix`; its id and whole caption, or nothing. */
    std::optional<std::pair<QString, QString>> waitForWindowStartingWith(const QString& prefix, int timeoutMs) const;
    /** The text the program put on the clipboard, or nothing when none can be read. */
    std::optional<QString> clipboardText() const;
    /** Waits until no visible window has this caption; false when one is still there. */
    bool waitForNoWindow(const QString& caption, int timeoutMs) const;
    /**
     * Waits for the main window with the caption the default settings give (" ESD PROTECTION TEST LOG",
     * or `caption`), pressing Return on the printer box should it come first.
     */
    std::optional<QString> waitForMainWindow(int timeoutMs = 20000, const QString& caption = {});
    /**
     * Starts the program and waits until start-up has ended at the identification screen: the main window up,
     * the title window gone, the main window holding the keyboard. The main window's id, or nothing.
     */
    std::optional<QString> startAtIdentification(const QString& programDir);
    /** True when the printer box was seen and answered. */
    bool answeredPrinterBox() const { return m_answeredPrinterBox; }

    /** The window that has the X input focus, as xdotool names it. */
    std::optional<QString> focusedWindow() const;
    /** Gives the window the X input focus, so that keys go to it. */
    bool focus(const QString& windowId) const;
    /** Key names as xdotool takes them ("Return", "Escape", "Down", "ctrl+a"), to the focused window. */
    bool keys(const QStringList& names) const;
    /** Types text into the focused window. */
    bool type(const QString& text) const;
    /**
     * Moves the pointer to a corner of the screen. Without a window manager the keyboard may follow the
     * pointer; away from every window, keys reach only the window that was given the keyboard.
     */
    bool movePointerAway() const;

private:
    /** Runs xdotool with these arguments on the display, within a few seconds; its stdout, or nothing on failure. */
    std::optional<QString> xdotool(const QStringList& args) const;

    const XServer& m_x;
    QProcess m_process;
    QByteArray m_output;
    bool m_answeredPrinterBox = false;
};
