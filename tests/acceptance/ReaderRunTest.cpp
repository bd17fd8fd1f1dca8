#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QTest>

#include <iostream>

namespace {

// A general RS-232 badge reader on COM2 and the tester on COM1, both played by the test.
TEST(ReaderRun, ABadgeStartsTheTestAndASecondBadgeReplacesTheWaitingOne)
{
    XServer x;
    QString why;
    if (!x.start(&why))
        FAIL() << why.toStdString();
    ProgramDir dir;
    dir.writeSettings({{7, QStringLiteral(" 4")}}); // BarCodeFlag 4: general RS-232 reader on ProximityComport 2
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001"), employeeLine("Ashgrove", "Pim", "2-2002")});
    TesterPty tester;
    TesterPty reader;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(reader.linkAs(dir.file("COM2")));
    Station station(x);
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    QTest::qWait(500);

    ASSERT_TRUE(reader.write("\x02"
                             "2002\r\n"));
    ASSERT_TRUE(station.waitForWindow("Press Button", 5000)) << "the badge started no test";
    // A second badge while the first test waits closes it and starts the new person's test.
    QTest::qWait(500);
    ASSERT_TRUE(reader.write("\x02"
                             "1001\r\n"));
    QTest::qWait(1500);
    ASSERT_TRUE(station.waitForWindow("Press Button", 5000));
    tester.drain();
    ASSERT_TRUE(tester.write(kPassLine));
    ASSERT_TRUE(tester.readByte(5000)) << "no result byte";
    const QStringList log = dir.waitForLogLines(1, 5000);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Roe, Tilda          , 1-1001             , ")) << log[0].toStdString();
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

// Two unknown badges in a row, the second while the first one's message is still up, and then noise: the
// reader goes on taking readings, and the next real badge starts its test.
TEST(ReaderRun, ReadingsDuringAMessageAreTakenAfterItAndTheReaderGoesOn)
{
    XServer x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    ProgramDir dir;
    dir.writeSettings({{7, QStringLiteral(" 4")}});
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
    TesterPty tester;
    TesterPty reader;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(reader.linkAs(dir.file("COM2")));
    Station station(x);
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    QTest::qWait(500);

    ASSERT_TRUE(reader.write("ABC\r"));
    QTest::qWait(300);
    ASSERT_TRUE(reader.write("DEF\r"));
    QTest::qWait(300);
    ASSERT_TRUE(reader.write("x7\rq\r\n"));
    // Each unknown reading has its two-second message, one after another.
    QTest::qWait(7000);
    ASSERT_TRUE(reader.write("\x02"
                             "1001\r\n"));
    EXPECT_TRUE(station.waitForWindow("Press Button", 8000)) << "the reader stopped after the second scan";
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

} // namespace
