/*
 * Runs a pass on a station whose default printer is a private CUPS queue, then checks the printed
 * tag line by line. The employee's last name carries `^` and `~`, and the job must show them as
 * blanks. The job is polled until it ends in three CRLFs or 15 s pass.
 */
#include "acceptance/support/Station.h"
#include "support/CupsTestServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QTest>

#include <iostream>

namespace {

// A pass prints the built-in tag as one plain-text job on the default printer of a private CUPS server; label
// printer commands in the name reach it as blanks.
TEST(PassLabelRun, APassPrintsItsLabelOnTheDefaultPrinter)
{
    XServer x;
    QString why;
    if (!x.start(&why))
        FAIL() << why.toStdString();
    CupsTestServer cups;
    ASSERT_TRUE(cups.start()) << "cupsd could not be set up";
    ASSERT_TRUE(cups.lpadmin({"-d", CupsTestServer::kQueue}));

    ProgramDir dir;
    dir.writeSettings({{29, QStringLiteral(" 2")}}); // TagType 2: the generic tag
    dir.writeNames({employeeLine("Roe^XA~JR", "Tilda", "1-1001")});
    TesterPty tester;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    Station station(x);
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    EXPECT_FALSE(station.answeredPrinterBox()) << "the default printer passes the start-up check";
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForWindow("Press Button", 5000));
    // Drains bytes the station already sent on COM1, so `readByte` below sees the reply to the
    // pass line.
    tester.drain();
    ASSERT_TRUE(tester.write(kPassLine));
    ASSERT_TRUE(tester.readByte(5000));

    QByteArray job;
    const QDeadlineTimer deadline(15000);
    // Rereads the whole job every 100 ms. It stops once the job ends with three CRLFs, or at the
    // deadline.
    while (!deadline.hasExpired() && !job.endsWith("\r\n\r\n\r\n"))
        QTest::qWait(100), job = cups.printed();
    const QList<QByteArray> lines = job.split('\n');
    // Six CRLF-ended lines split on `'\n'` give 7 entries. Each keeps its `'\r'`, and the last one
    // is empty.
    ASSERT_EQ(lines.size(), 7) << job.toStdString() << cups.diagnostics();
    EXPECT_EQ(lines[0], "ESD FOOTWEAR TEST\r");
    EXPECT_EQ(lines[1], "   PASS\r");
    // `"Roe^XA~JR"` prints as `"Roe XA JR"`, with each command character turned into one space.
    EXPECT_EQ(lines[3], "Tilda Roe XA JR\r");
    EXPECT_FALSE(job.contains('^')) << job.toStdString();
    EXPECT_FALSE(job.contains('~')) << job.toStdString();
    EXPECT_EQ(lines[4], "\r");
    EXPECT_EQ(lines[5], "\r");
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

} // namespace
