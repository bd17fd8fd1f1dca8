#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include <iostream>

namespace {

class TestRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!x.start(&why))
            FAIL() << why.toStdString();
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
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForWindow("Press Button", 5000)) << "Return on the first name started no test";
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

// Faults re-arm the same test window for a retest: each line is answered (or not) and logged in turn, and the
// pass that ends the series closes the window five seconds later.
TEST_F(TestRunTest, RetestsAnswerEachVerdictAndThePassClosesTheWindow)
{
    ASSERT_TRUE(station.movePointerAway());
    const auto main = station.startAtIdentification(dir.path());
    ASSERT_TRUE(main);
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForWindow(" ESD Protection Test Results", 5000));
    tester.drain();

    const auto line = [](const char* wrist, const char* right, const char* footHigh) {
        return QByteArray("W=") + wrist + "M=OK, L=30.12M=OK, R=" + right + "M=OK, 00.50M<W<10.00M, 00.75M<F<" +
               footHigh + "M";
    };
    const QString start = QStringLiteral("^Roe, Tilda          , 1-1001             , \\d\\d-\\d\\d-\\d{4}, "
                                         "\\d\\d:\\d\\d:\\d\\d, ");
    struct Case {
        const char* name;
        QByteArray first;
        QByteArray rest;
        int code; // -1: no reply
        const char* logged;
    };
    const QByteArray pass = line("05.67", "40.45", "50.00");
    const Case cases[] = {
        {"right heel high", line("05.67", "50.45", "50.00"), {}, 192, "Wok, Lok, Rhi, 05\\.67, 30\\.12, 50\\.45"},
        {"wrist over range", line("99.99", "40.45", "50.00"), {}, 252, "Whi, Lok, Rok, 100\\.00, 30\\.12, 40\\.45"},
        {"line cut short", pass.left(70), {}, -1, "ComFail,  \\*,  \\*,  \\*,  \\*,  \\*,  \\*"},
        {"line in two pieces", pass.left(35), pass.mid(35), 255, "Wok, Lok, Rok, 05\\.67, 30\\.12, 40\\.45"},
    };
    int logged = 0;
    for (const Case& c : cases) {
        ASSERT_TRUE(tester.write(c.first)) << c.name;
        if (!c.rest.isEmpty()) {
            EXPECT_FALSE(tester.readByte(300)) << c.name << ": judged before the line was complete";
            ASSERT_TRUE(tester.write(c.rest)) << c.name;
        }
        const auto reply = tester.readByte(c.code < 0 ? 2600 : 3000);
        if (c.code < 0) {
            EXPECT_FALSE(reply) << c.name << ": a communication failure sends no reply";
        } else {
            ASSERT_TRUE(reply) << c.name << ": no result byte";
            EXPECT_EQ(*reply & 0x7F, c.code & 0x7F) << c.name;
        }
        const QStringList log = dir.waitForLogLines(++logged, 4000);
        ASSERT_EQ(log.size(), logged) << c.name;
        EXPECT_TRUE(QRegularExpression(start + c.logged + '$').match(log.last()).hasMatch())
            << c.name << ": " << log.last().toStdString();
        // The reply's DTR pulse ends and the station re-arms before the next line.
        QTest::qWait(1000);
        tester.drain();
    }
    ASSERT_TRUE(station.waitForNoWindow(" ESD Protection Test Results", 8000)) << "the pass closes the window";
    // Nobody touched the station: the main window has taken the keyboard back, so Enter starts the next test.
    const bool back = XServer::waitUntil(2000, [&] { return station.focusedWindow() == main; });
    EXPECT_TRUE(back) << "the keyboard is at " << station.focusedWindow().value_or("nothing").toStdString();
    ASSERT_TRUE(station.keys({"Return"}));
    EXPECT_TRUE(station.waitForWindow("Press Button", 5000)) << "Enter after the closed test reached nothing";
}

} // namespace
