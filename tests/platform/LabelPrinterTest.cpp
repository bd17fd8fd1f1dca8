#include "platform/LabelPrinter.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace {

/** Points the CUPS client library of this process at `server` and back at the system's afterwards. */
class CupsServerOverride {
public:
    explicit CupsServerOverride(const QByteArray& server)
        : m_saved(qEnvironmentVariableIsSet("CUPS_SERVER") ? std::optional(qgetenv("CUPS_SERVER")) : std::nullopt)
    {
        qputenv("CUPS_SERVER", server);
        cupsSetServer(server.constData());
    }
    ~CupsServerOverride()
    {
        if (m_saved)
            qputenv("CUPS_SERVER", *m_saved);
        else
            qunsetenv("CUPS_SERVER");
        cupsSetServer(nullptr);
    }

private:
    std::optional<QByteArray> m_saved;
};

TEST(LabelJobBytes, Windows1252LinesEndingInCrLf)
{
    const QStringList lines = {QStringLiteral("^XA"), QString(), QStringLiteral("Pe\u00f1a \u20ac\u0081"),
                               QStringLiteral("^XZ")};
    EXPECT_EQ(labelJobBytes(lines), QByteArray("^XA\r\n\r\nPe\xf1"
                                               "a \x80\x81\r\n^XZ\r\n"));
    EXPECT_TRUE(labelJobBytes({}).isEmpty());
}

TEST(CupsLabelPrinter, EmptyJobSendsNothingAndUnreachableServerFails)
{
    QTemporaryDir dir;
    CupsServerOverride server(QFile::encodeName(dir.filePath(QStringLiteral("no-such.sock"))));
    CupsLabelPrinter printer;
    QString error;
    EXPECT_TRUE(printer.printJob({}, &error));
    EXPECT_EQ(printer.lastJobId(), 0);
    EXPECT_FALSE(printer.printJob({QStringLiteral("^XA")}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(printer.lastJobId(), 0);
}

/**
 * A private cupsd on a socket of its own, with a queue whose filter copies each job to a file: the bytes a raw
 * label printer would receive.
 */
class CupsServerTest : public ::testing::Test {
protected:
    static constexpr const char* kCupsd = "/usr/sbin/cupsd";
    static constexpr const char* kLpadmin = "/usr/sbin/lpadmin";
    static constexpr const char* kQueue = "EsdLabel";

    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "cupsd runs filters only as root";
        if (!QFileInfo(kCupsd).isExecutable() || !QFileInfo(kLpadmin).isExecutable())
            GTEST_SKIP() << "cupsd or lpadmin missing (packages cups, cups-client)";
        ASSERT_TRUE(m_dir.isValid());
        // The filter runs as the lp user: it must reach its own file through the directory.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        m_socket = path("cups.sock");
        writeConfiguration();
        m_saved.emplace(QFile::encodeName(m_socket));
        qunsetenv("LPDEST");
        qunsetenv("PRINTER");

        m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
        m_cupsd.start(kCupsd, {"-f", "-c", path("cupsd.conf"), "-s", path("cups-files.conf")});
        ASSERT_TRUE(m_cupsd.waitForStarted(5000)) << "cupsd did not start";
        ASSERT_TRUE(waitForServer()) << "cupsd did not answer: " << diagnostics();
        ASSERT_TRUE(lpadmin({"-p", kQueue, "-E", "-v", "file://" + path("out/label.out"), "-P", path("copy.ppd")}));
    }

    void TearDown() override
    {
        if (m_cupsd.state() != QProcess::NotRunning) {
            m_cupsd.terminate();
            if (!m_cupsd.waitForFinished(5000)) {
                m_cupsd.kill();
                m_cupsd.waitForFinished(2000);
            }
        }
        m_saved.reset();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void writeFile(const QString& name, const QByteArray& text, QFile::Permissions permissions = {})
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
        f.write(text);
        f.close();
        if (permissions)
            f.setPermissions(permissions);
    }

    void writeConfiguration()
    {
        const QByteArray root = QFile::encodeName(m_dir.path());
        for (const char* sub : {"etc", "out", "log", "spool/tmp", "cache", "state"})
            ASSERT_TRUE(QDir(m_dir.path()).mkpath(QString::fromLatin1(sub)));
        writeFile("cupsd.conf", "LogLevel debug\n"
                                "Listen " +
                                    QFile::encodeName(m_socket) +
                                    "\n"
                                    "Browsing No\n"
                                    "DefaultAuthType None\n"
                                    "WebInterface No\n"
                                    "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                    "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n"
                                    "  </Limit>\n</Policy>\n");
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
                                         "User lp\nGroup lp\nSystemGroup root\n");
        // The job arrives as named file or on standard input; either way it leaves unchanged.
        writeFile("copy-filter", "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\nexec cat\n",
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                      QFile::ReadOther | QFile::ExeOther);
        writeFile("copy.ppd", "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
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
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && m_cupsd.state() == QProcess::Running) {
            if (http_t* http = httpConnect2(QFile::encodeName(m_socket).constData(), ippPort(), nullptr, AF_UNSPEC,
                                            HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr)) {
                httpClose(http);
                return true;
            }
            m_cupsd.waitForFinished(100);
        }
        return false;
    }

    bool lpadmin(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("CUPS_SERVER", m_socket);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(kLpadmin, args);
        const bool done = p.waitForFinished(15000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!done) {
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
        http_t* http = httpConnect2(QFile::encodeName(m_socket).constData(), ippPort(), nullptr, AF_UNSPEC,
                                    HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
        if (!http)
            return 0;
        int state = 0;
        const QDeadlineTimer deadline(20000);
        while (state == 0 && !deadline.hasExpired()) {
            cups_job_t* jobs = nullptr;
            const int count = cupsGetJobs2(http, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
            for (int i = 0; i < count; ++i) {
                if (jobs[i].id == job && jobs[i].state >= IPP_JSTATE_STOPPED)
                    state = jobs[i].state;
            }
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
        QByteArray tail = log.open(QIODevice::ReadOnly) ? log.readAll().right(3000) : QByteArray("(no error log)");
        return "\ncupsd output: " + m_cupsd.readAll().toStdString() + "\nerror_log tail:\n" + tail.toStdString();
    }

    QTemporaryDir m_dir{QDir::tempPath() + "/esd-cups-XXXXXX"};
    QString m_socket;
    QProcess m_cupsd;
    std::optional<CupsServerOverride> m_saved;
};

TEST_F(CupsServerTest, NoDefaultPrinterIsAFailureAndNoJob)
{
    CupsLabelPrinter printer;
    QString error;
    EXPECT_FALSE(printer.printJob({QStringLiteral("^XA")}, &error));
    EXPECT_EQ(error, QStringLiteral("no default printer"));
    EXPECT_EQ(printer.lastJobId(), 0);
}

TEST_F(CupsServerTest, LabelReachesTheDefaultQueueByteForByte)
{
    ASSERT_TRUE(lpadmin({"-d", kQueue}));
    const QStringList lines = {QStringLiteral("^XA"),
                               QStringLiteral("^FO30,70^FDJane Pe\u00f1a^FS"),
                               QStringLiteral("   ^FDTested13:05:09 3/7/2024 OK^FS  "),
                               QString(),
                               QStringLiteral("\u20ac\u0081\u00ff"),
                               QStringLiteral("^XZ")};
    CupsLabelPrinter printer;
    QString error;
    ASSERT_TRUE(printer.printJob(lines, &error)) << error.toStdString() << diagnostics();
    ASSERT_GT(printer.lastJobId(), 0);
    EXPECT_EQ(waitForJobEnd(printer.lastJobId()), IPP_JSTATE_COMPLETED) << diagnostics();

    QFile out(path("out/label.out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << diagnostics();
    EXPECT_EQ(out.readAll(), QByteArray("^XA\r\n^FO30,70^FDJane Pe\xf1"
                                        "a^FS\r\n"
                                        "   ^FDTested13:05:09 3/7/2024 OK^FS  \r\n\r\n\x80\x81\xff\r\n^XZ\r\n"));
}

} // namespace
