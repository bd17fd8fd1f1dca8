/*
 * Runs a private cupsd for tests, reachable only through a socket in its own temporary directory,
 * and adds one queue whose device is a plain file. start() writes the configuration first, then
 * points this process's CUPS client at the socket through CupsServerOverride, launches cupsd and
 * adds the queue with lpadmin. The queue's PPD names a shell filter that copies each job unchanged
 * to out/label.out, which printed() reads back. Tests call start() before printing, then
 * waitForJobEnd() and printed(). stop(), also run by the destructor, ends cupsd and restores the
 * client's previous server.
 */
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

/**
 * A private cupsd on a socket in a temporary directory, with one queue whose filter copies each job unchanged to
 * a file, so that tests read back exactly what a label printer would receive. Needs root (cupsd runs only
 * root-owned filters), and fails the test without it; stopped by its process id.
 */
/** Points the CUPS client library of this process at `server` and back at the system's afterwards. */
class CupsServerOverride {
public:
    // The old value is taken before qputenv overwrites it. Both the environment and cupsSetServer
    // are set, so child processes and this process's CUPS library reach the same server.
    explicit CupsServerOverride(const QByteArray& server)
        : m_hadServer(qEnvironmentVariableIsSet("CUPS_SERVER")), m_savedServer(qgetenv("CUPS_SERVER"))
    {
        qputenv("CUPS_SERVER", server);
        cupsSetServer(server.constData());
    }
    ~CupsServerOverride()
    {
        if (m_hadServer)
            qputenv("CUPS_SERVER", m_savedServer);
        else
            qunsetenv("CUPS_SERVER");
        // Passing null sends the library back to its default server lookup, which reads the
        // restored environment.
        cupsSetServer(nullptr);
    }

private:
    // Separates an unset variable from one set to an empty value, so the destructor unsets it
    // rather than leaving it empty.
    bool m_hadServer;
    QByteArray m_savedServer;
};

class CupsTestServer {
public:
    static constexpr const char* kCupsd = "/usr/sbin/cupsd";
    static constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
    static constexpr const char* kQueue = "EsdLabel";

    /**
     * Starts cupsd with the queue; false, with the reason added as a failure, when it cannot. A machine
     * that cannot run it (not root, no cupsd) fails the test: it must never pass without having printed.
     */
    bool start()
    {
        // Checked first, so the test fails with the reason before any file is written or process
        // started.
        if (geteuid() != 0) {
            ADD_FAILURE() << "cupsd runs filters only as root: run the tests as root";
            return false;
        }
        if (!QFileInfo(kCupsd).isExecutable() || !QFileInfo(kLpadmin).isExecutable()) {
            ADD_FAILURE() << "cupsd or lpadmin missing (packages cups, cups-client)";
            return false;
        }
        if (!m_dir.isValid()) {
            ADD_FAILURE() << "no temporary directory";
            return false;
        }
        // The filter runs as the lp user: it must reach its own file through the directory.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // Must be set before writeConfiguration, because the Listen line of cupsd.conf is built
        // from it.
        m_socket = path("cups.sock");
        if (!writeConfiguration())
            return false;
        // Installed only after the configuration exists. It stays in place until stop() resets it.
        m_saved = std::make_unique<CupsServerOverride>(QFile::encodeName(m_socket));
        // Clears the environment's default destination, so a default printer set outside the test
        // plays no part in the jobs.
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        // -f keeps cupsd in the foreground as a child of QProcess, so terminate() and kill() reach
        // it. -c and -s name the two files that writeConfiguration wrote.
        m_cupsd.start(kCupsd, {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
        if (!m_cupsd.waitForStarted(5000)) {
            ADD_FAILURE() << "cupsd did not start";
            return false;
        }
        if (!waitForServer()) {
            ADD_FAILURE() << "cupsd did not answer: " << diagnostics();
            return false;
        }
        // -E enables the queue and -v gives a file: device, which FileDevice Yes in
        // cups-files.conf allows. start() succeeds only when this lpadmin call succeeds.
        return lpadmin({"-p", kQueue, "-E", "-v", "file://" + path("out/label.out"), "-P", path("copy.ppd")});
    }

    ~CupsTestServer() { stop(); }

    void stop()
    {
        // Does nothing when cupsd is not running, so calling stop() again or from the destructor
        // is harmless. It sends terminate, then kill after 5 seconds.
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(2000);
            }
        }
        // Destroying the override puts CUPS_SERVER and the library's server back as they were.
        m_saved.reset();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString socket() const { return m_socket; }

    /** What the queue's device received so far. */
    QByteArray printed() const
    {
        QFile out(path("out/label.out"));
        // An empty result covers both a missing file and a job with no bytes.
        return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    }

private:
    bool writeFile(const QString& name, const QByteArray& text, QFile::Permissions permissions = {})
    {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ADD_FAILURE() << "cannot write " << name.toStdString();
            return false;
        }
        f.write(text);
        f.close();
        // An empty permission set leaves the file with the permissions it was created with.
        if (permissions)
            f.setPermissions(permissions);
        return true;
    }

    bool writeConfiguration()
    {
        const QByteArray root = QFile::encodeName(m_dir.path());
        // These folders are the ones cups-files.conf names, plus out for the device file. They
        // must exist before cupsd starts.
        for (const char* sub : {"etc", "out", "log", "spool/tmp", "cache", "state"})
            if (!QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)))
                return false;
        // cupsd listens only on the socket and turns off browsing and the web interface. The
        // Location and Policy blocks let every request through without authentication, so lpadmin
        // and job submission need no credentials.
        return writeFile("cupsd.conf", "LogLevel debug\n"
                                       "Listen " +
                                           QFile::encodeName(m_socket) +
                                           "\n"
                                           "Browsing No\n"
                                           "DefaultAuthType None\n"
                                           "WebInterface No\n"
                                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                                           "  </Limit>\n</Policy>\n") &&
               writeFile("cups-files.conf", "FileDevice Yes\n"
                                            "ServerRoot " +
                                                root +
                                                "/etc\n"
                                                "RequestRoot " +
                                                root +
                                                "/spool\n"
                                                "TempDir " +
                                                root +
                                                "/spool/tmp\n"
                                                "CacheDir " +
                                                root +
                                                "/cache\n"
                                                "StateDir " +
                                                root +
                                                "/state\n"
                                                "ErrorLog " +
                                                root +
                                                "/log/error_log\n"
                                                "AccessLog " +
                                                root +
                                                "/log/access_log\n"
                                                "PageLog " +
                                                root +
                                                "/log/page_log\n"
                                                "Printcap " +
                                                root +
                                                "/printcap\n"
                                                "User lp\nGroup lp\nSystemGroup root\n") &&
               // The job arrives as named file or on standard input; either way it leaves unchanged.
               writeFile("copy-filter", "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\nexec cat\n",
                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                             QFile::ReadOther | QFile::ExeOther) &&
               writeFile("copy.ppd",
                         "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                         "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"COPY.PPD\"\n"
                         "*Manufacturer: \"Test\"\n*Product: \"(Copy)\"\n*ModelName: \"Copy\"\n"
                         "*ShortNickName: \"Copy\"\n*NickName: \"Copy\"\n*PSVersion: \"(3010.000) 0\"\n"
                         "*LanguageLevel: \"3\"\n*ColorDevice: False\n*DefaultColorSpace: Gray\n"
                         "*FileSystem: False\n*Throughput: \"1\"\n*LandscapeOrientation: Plus90\n"
                         "*TTRasterizer: Type42\n"
                         "*cupsFilter: \"text/plain 0 " +
                             root +
                             "/copy-filter\"\n"
                             "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n*PageSize Letter: \"\"\n"
                             "*CloseUI: *PageSize\n*DefaultPageRegion: Letter\n*PageRegion Letter: \"\"\n"
                             "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
                             "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n");
    }

    bool waitForServer()
    {
        // Waits at most 10 seconds. The loop also ends as soon as cupsd is no longer running, so a
        // crash at startup is reported at once.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_cupsd.state() == QProcess::Running) {
            // The socket path is passed as the host name, and the CUPS library connects to a local
            // socket for a name that begins with a slash. Each attempt has a 1-second timeout.
            if (http_t* http = httpConnect2(QFile::encodeName(m_socket).constData(), ippPort(), nullptr, AF_UNSPEC,
                                            HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr)) {
                httpClose(http);
                return true;
            }
            // Acts as a 100 ms pause that ends early if cupsd exits.
            m_cupsd.waitForFinished(100);
        }
        return false;
    }

public:
    bool lpadmin(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // lpadmin runs as a child process and gets the socket through its environment.
        env.insert("CUPS_SERVER", m_socket);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(kLpadmin, args);
        // Success needs all three: finished within 15 seconds, a normal exit and exit code 0. A
        // crash or a nonzero code counts as failure.
        const bool done = p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!done) {
            // Stops an lpadmin that is still running before its merged output is read for the
            // failure message.
            p.kill();
            p.waitForFinished(2000);
            ADD_FAILURE() << "lpadmin " << args.join(' ').toStdString() << ": " << p.readAll().toStdString()
                          << diagnostics();
        }
        return done;
    }

    /** The job's final state, or 0 when it did not end within the wait. */
    int waitForJobEnd(int job)
    {
        // Uses its own connection, opened with a 5-second timeout. Returns 0 at once when no
        // connection can be made.
        http_t* http = httpConnect2(QFile::encodeName(m_socket).constData(), ippPort(), nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
        if (!http)
            return 0;
        int state = 0;
        const QDeadlineTimer deadline(20000);
        while (state == 0 && !deadline.hasExpired()) {
            cups_job_t* jobs = nullptr;
            // CUPS_WHICHJOBS_ALL includes jobs that have already ended, and 0 asks for jobs of all
            // users.
            const int count = cupsGetJobs2(http, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
            for (int i = 0; i < count; ++i) {
                // The IPP states stopped, canceled, aborted and completed (6 to 9) end the wait.
                // For example, a completed job returns 9, while a pending job (3) or a processing
                // job (5) keeps the loop polling every 100 ms for up to 20 seconds.
                if (jobs[i].id == job && jobs[i].state >= IPP_JSTATE_STOPPED)
                    state = jobs[i].state;
            }
            // The list is freed on each pass, because every pass fetches a new one.
            cupsFreeJobs(count, jobs);
            if (state == 0)
                QThread::msleep(100);
        }
        httpClose(http);
        return state;
    }

    std::string diagnostics()
    {
        QFile log(path("log/error_log"));
        // Keeps only the last 3000 bytes of the error log, so a failure message stays short.
        QByteArray tail = log.open(QIODevice::ReadOnly) ? log.readAll().right(3000) : QByteArray("(no error log)");
        // readAll consumes cupsd's merged output, so a later call shows only what was printed
        // since.
        return "\ncupsd output: " + m_cupsd.readAll().toStdString() + "\nerror_log tail:\n" + tail.toStdString();
    }

private:
    // QTemporaryDir replaces XXXXXX with a unique name and removes the whole tree, including
    // socket, spool and logs, when it is destroyed.
    QTemporaryDir m_dir{QDir::tempPath() + "/esd-cups-XXXXXX"};
    QString m_socket;
    QProcess m_cupsd;
    // Stays null until start() gets past writeConfiguration.
    std::unique_ptr<CupsServerOverride> m_saved;
};
