/*
 * Checks that label lines become Windows-1252 bytes with CR LF endings, and that CupsLabelPrinter
 * delivers them through CUPS. Tests without a server point CUPS at a socket path that does not
 * exist, so any real job must fail. The fixture starts a private cupsd whose queue filter writes
 * each job to out/label.out, so a test can compare the exact bytes the queue received. A
 * successful printJob leaves a positive lastJobId, and the test then waits on that id until CUPS
 * reports how the job ended.
 */
#include "platform/LabelPrinter.h"
#include "support/CupsTestServer.h"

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

TEST(LabelJobBytes, Windows1252LinesEndingInCrLf)
{
    // The empty line still gets its CR LF, and ñ, € and the unassigned U+0081 each become one
    // byte: 0xF1, 0x80 and 0x81.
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
    // An empty job succeeds even though the server cannot be reached, so it sends nothing, and it
    // leaves the job id at 0.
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
    static constexpr const char* kQueue = CupsTestServer::kQueue;

    void SetUp() override { ASSERT_TRUE(m_server.start()) << "cupsd could not be set up"; }

    bool lpadmin(const QStringList& args) { return m_server.lpadmin(args); }
    int waitForJobEnd(int job) { return m_server.waitForJobEnd(job); }
    std::string diagnostics() { return m_server.diagnostics(); }
    QString path(const QString& name) const { return m_server.path(name); }

    CupsTestServer m_server;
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
    // The fixture's server has no default printer until this call, and printJob only sends to the
    // default queue.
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
    // Leading and trailing spaces stay as they are, and every line, the empty one included, ends
    // in CR LF.
    EXPECT_EQ(out.readAll(), QByteArray("^XA\r\n^FO30,70^FDJane Pe\xf1"
                                        "a^FS\r\n"
                                        "   ^FDTested13:05:09 3/7/2024 OK^FS  \r\n\r\n\x80\x81\xff\r\n^XZ\r\n"));
}

} // namespace
