#include "acceptance/support/Station.h"
#include "support/CupsTestServer.h"

#include <gtest/gtest.h>

#include <QTest>

#include <csignal>
#include <iostream>

namespace {

const QString kMainCaption = QStringLiteral(" ESD PROTECTION TEST LOG");
const QString kTestWindow = QStringLiteral(" ESD Protection Test Results");

class StationEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(x.start(&why)) << why.toStdString();
        dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
        ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }

    XServer x;
    ProgramDir dir;
    TesterPty tester;
    Station station{x};
};

// Under a window manager a close request (what Alt+F4 or a panel sends) is no way around the password.
TEST_F(StationEndTest, CloseRequestsAskTheAdministratorPasswordAndCloseATestAsItsCancel)
{
    WindowManager wm(x);
    QString why;
    ASSERT_TRUE(wm.start(&why)) << why.toStdString();
    dir.writeSettings({{6, QStringLiteral("secret")}}); // the administrator password
    const auto main = station.startAtIdentification(dir.path());
    ASSERT_TRUE(main);

    // The test window closes as by its Cancel: nothing is judged or logged, the station waits for the next.
    ASSERT_TRUE(station.keys({"Return"}));
    const auto test = station.waitForWindow(kTestWindow, 5000);
    ASSERT_TRUE(test);
    ASSERT_TRUE(wm.requestClose(*test));
    EXPECT_TRUE(station.waitForNoWindow(kTestWindow, 5000)) << "the close request was ignored";
    EXPECT_TRUE(station.waitForNoWindow("Press Button", 2000));
    EXPECT_TRUE(dir.logLines().isEmpty());

    // Refused: the station stays as it was.
    ASSERT_TRUE(wm.requestClose(*main));
    ASSERT_TRUE(station.waitForWindow("Password", 5000)) << "a close request ended the station without asking";
    QTest::qWait(300);
    ASSERT_TRUE(station.keys({"Escape"}));
    EXPECT_TRUE(station.waitForNoWindow("Password", 5000));
    QTest::qWait(1000);
    ASSERT_TRUE(station.isRunning());
    EXPECT_FALSE(station.windows(kMainCaption).isEmpty());

    // The right password: it ends as Exit does.
    ASSERT_TRUE(wm.requestClose(*main));
    ASSERT_TRUE(station.waitForWindow("Password", 5000));
    QTest::qWait(300);
    ASSERT_TRUE(station.type("secret"));
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForExit(10000)) << "the right password did not end the station";
    EXPECT_TRUE(station.endedCleanly());
}

// The system shuts down while a reading is judged: the station ends by itself, and the test is in the log.
TEST_F(StationEndTest, TerminationDuringAJudgementEndsCleanlyAfterTheLogLine)
{
    dir.writeSettings();
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForWindow("Press Button", 5000));
    tester.drain();
    ASSERT_TRUE(tester.write(kPassLine));
    // The result byte goes out before the log line, while the reply's pulse is timed.
    ASSERT_TRUE(tester.readByte(5000)) << "no result byte";
    ASSERT_TRUE(station.signal(SIGTERM));
    ASSERT_TRUE(station.waitForExit(10000)) << "SIGTERM did not end the station";
    EXPECT_TRUE(station.endedCleanly()) << "the station did not end by itself";
    const QStringList log = dir.logLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Roe, Tilda          , 1-1001             , ")) << log[0].toStdString();
}

// Without a window manager nobody gives a new box the keyboard: the station must, or Enter reaches nothing.
TEST_F(StationEndTest, ThePrinterBoxTakesTheKeyboardWithoutAWindowManager)
{
    QTemporaryDir noServer;
    CupsServerOverride cups(QFile::encodeName(noServer.filePath(QStringLiteral("none.sock"))));
    dir.writeSettings();
    ASSERT_TRUE(station.movePointerAway());
    ASSERT_TRUE(station.start(dir.path()));
    const auto box = station.waitForWindow(QStringLiteral("esdlog"), 20000);
    ASSERT_TRUE(box) << "no printer box without a printer";
    const bool focused = XServer::waitUntil(3000, [&] { return station.focusedWindow() == box; });
    EXPECT_TRUE(focused) << "the keyboard is at " << station.focusedWindow().value_or("nothing").toStdString();
    ASSERT_TRUE(station.keys({"Return"}));
    EXPECT_TRUE(station.waitForNoWindow(QStringLiteral("esdlog"), 3000)) << "Enter did not reach the printer box";
    EXPECT_TRUE(station.waitForWindow(kMainCaption, 10000));
}

} // namespace
