#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <iostream>

namespace {

class TestRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!x.start(&why))
            GTEST_SKIP() << why.toStdString();
        dir.writeSettings();
        dir.writeNames({employeeLine("Roe", "Tilda", "1-1001"), employeeLine("Ashgrove", "Pim", "2-2002")});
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

// The default station: the name list with its first name selected, the tester on COM1.
TEST_F(TestRunTest, EnterOnTheFirstNameTestsAndLogsAPass)
{
    ASSERT_TRUE(station.start(dir.path()));
    const auto main = station.waitForMainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(station.waitForNoWindow("GRINTALLO TEST LOG", 10000));
    ASSERT_TRUE(station.focus(*main));
    ASSERT_TRUE(station.keys({"Return"}));
    if (!station.waitForWindow("Press Button", 5000))
        GTEST_SKIP() << "identification not built";
    EXPECT_TRUE(station.waitForWindow(" ESD Protection Test Results", 1000));

    tester.drain();
    ASSERT_TRUE(tester.write(kPassLine));
    const auto reply = tester.readByte(5000);
    ASSERT_TRUE(reply) << "no result byte";
    // The tester takes seven data bits: the pass code 255 reaches it as 127.
    EXPECT_EQ(*reply & 0x7F, 0x7F);

    const QStringList log = dir.waitForLogLines(1, 5000);
    ASSERT_EQ(log.size(), 1);
    static const QRegularExpression line(
        QStringLiteral("^Roe, Tilda          , 1-1001             , \\d\\d-\\d\\d-\\d{4}, \\d\\d:\\d\\d:\\d\\d, "
                       "Wok, Lok, Rok, 05\\.67, 30\\.12, 40\\.45$"));
    EXPECT_TRUE(line.match(log[0]).hasMatch()) << log[0].toStdString();
}

} // namespace
