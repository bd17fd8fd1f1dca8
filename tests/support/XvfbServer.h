#pragma once

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <csignal>
#include <functional>
#include <sys/types.h>

/** An Xvfb server of the test's own on a free display number, killed by its process id when this goes. */
class XServer {
public:
    XServer() = default;
    ~XServer() { end(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    /**
     * Starts the server with a screen of `screen` (width x height x depth) and waits until it answers; false with
     * the reason when Xvfb or xdotool is missing.
     */
    bool start(QString* why, const QString& screen = QStringLiteral("1280x1024x24"))
    {
        for (const char* tool : {"Xvfb", "xdotool"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                *why = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool));
                return false;
            }
        }
        // A number whose lock and socket are both absent; another server may still take it first, so a server
        // that ends at once moves on to the next number.
        for (int n = 90; n < 190; ++n) {
            const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
            if (QFileInfo::exists(socket) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            const QString display = QStringLiteral(":%1").arg(n);
            m_server.setProcessChannelMode(QProcess::MergedChannels);
            m_server.start(QStringLiteral("Xvfb"),
                           {display, QStringLiteral("-screen"), QStringLiteral("0"), screen,
                            QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
            if (!m_server.waitForStarted(5000)) {
                *why = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
                return false;
            }
            const bool up =
                waitUntil(10000, [&] { return m_server.state() != QProcess::Running || QFileInfo::exists(socket); });
            if (m_server.state() != QProcess::Running) {
                m_server.waitForFinished(1000);
                continue;
            }
            if (!up) {
                end();
                *why = QStringLiteral("Xvfb %1 did not come up within 10 s").arg(display);
                return false;
            }
            m_display = display;
            // The socket exists a moment before the server takes clients.
            const bool answers = waitUntil(5000, [&] {
                QProcess probe;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("DISPLAY"), display);
                probe.setProcessEnvironment(env);
                probe.start(QStringLiteral("xdotool"), {QStringLiteral("getdisplaygeometry")});
                return probe.waitForFinished(2000) && probe.exitStatus() == QProcess::NormalExit &&
                       probe.exitCode() == 0;
            });
            if (!answers) {
                end();
                *why = QStringLiteral("Xvfb %1 does not answer").arg(display);
                return false;
            }
            return true;
        }
        *why = QStringLiteral("no free X display number between :90 and :189");
        return false;
    }
    /** ":N" */
    QString display() const { return m_display; }

    /** Polls `done` every 100 ms until it holds or `timeoutMs` has passed; the last answer. */
    static bool waitUntil(int timeoutMs, const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            if (done())
                return true;
            if (clock.elapsed() >= timeoutMs)
                return false;
            QThread::msleep(100);
        }
    }

private:
    void end()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        const qint64 pid = m_server.processId();
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        if (!m_server.waitForFinished(3000) && pid > 0) {
            ::kill(pid_t(pid), SIGKILL);
            m_server.waitForFinished(3000);
        }
    }

    QProcess m_server;
    QString m_display;
};
