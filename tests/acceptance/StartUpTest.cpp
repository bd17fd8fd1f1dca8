#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <iostream>

namespace {

const QString kTitleWindow = QStringLiteral("GRINTALLO TEST LOG");
const QString kPortProblem = QStringLiteral("Serial port problem");

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        if (!x.start(&why))
            FAIL() << why.toStdString();
        dir.writeSettings();
        dir.writeNames({employeeLine("Roe", "Tilda", "1-1001"), employeeLine("Ashgrove", "Pim", "2-2002")});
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

TEST_F(StartUpTest, MainWindowComesUpWithTheTitleWindowAndTheTesterPortOpens)
{
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(station.start(dir.path()));
    ASSERT_TRUE(station.waitForMainWindow()) << "no window captioned \" ESD PROTECTION TEST LOG\"";
    // The title window shows over the main window for its five seconds, then start-up goes on.
    EXPECT_TRUE(station.waitForWindow(kTitleWindow, 3000));
    EXPECT_TRUE(station.waitForNoWindow(kTitleWindow, 10000));
    EXPECT_FALSE(station.waitForWindow(kPortProblem, 2000));
    EXPECT_TRUE(station.isRunning());
    EXPECT_EQ(station.windows(" ESD PROTECTION TEST LOG").size(), 1);
}

TEST_F(StartUpTest, WithoutATesterLinkThePortProblemShowsAndClosesItself)
{
    ASSERT_TRUE(station.start(dir.path()));
    ASSERT_TRUE(station.waitForMainWindow());
    ASSERT_TRUE(station.waitForWindow(kPortProblem, 15000));
    // The port is opened after the title window has gone.
    EXPECT_TRUE(station.windows(kTitleWindow).isEmpty());
    // Sixteen quarter seconds, then the station runs on.
    EXPECT_TRUE(station.waitForNoWindow(kPortProblem, 8000));
    EXPECT_TRUE(station.isRunning());
    EXPECT_EQ(station.windows(" ESD PROTECTION TEST LOG").size(), 1);
}

TEST_F(StartUpTest, CompanyNameLeadsTheCaption)
{
    dir.writeSettings({{4, "Acme Inc."}});
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(station.start(dir.path()));
    EXPECT_TRUE(station.waitForMainWindow(20000, "Acme Inc. ESD PROTECTION TEST LOG"));
}

// Without a window manager nobody hands the input focus back when the start-up's modal windows close, so a
// keyboard-wedge reader would type into nothing until someone clicks. Enable once the main window takes it.
TEST_F(StartUpTest, MainWindowHasTheKeyboardWhenStartUpEnds)
{
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(station.start(dir.path()));
    const auto main = station.waitForMainWindow();
    ASSERT_TRUE(main);
    ASSERT_TRUE(station.waitForNoWindow(kTitleWindow, 10000));
    QString focused;
    for (int i = 0; i < 20 && focused != *main; ++i) {
        focused = station.focusedWindow().value_or(QString());
        QThread::msleep(100);
    }
    EXPECT_EQ(focused.toStdString(), main->toStdString());
}

TEST_F(StartUpTest, WaitingLogLinesGoInAndLeftoversOfCutRewritesGoAway)
{
    const QString waiting = "Roe, Tilda          , 1-1001             , 12-14-2005, 13:05:09, Wok, Lok, Rok, 05.67, "
                            "30.12, 50.45";
    auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile f(dir.file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write("LOGSPOOL.TXT", waiting.toLatin1() + "\r\n");
    write(".KESTROVA.INI.esdlog-q1W2e3", "half a settings file");
    write(".NAMES.TXT.esdlog-Zx9Yw8", "half a records file");
    // A person's own copies in the program's folder.
    for (const char* name : {"NAMES.TXT.backup", "KESTROVA.INI.orig01", "LOG.TXT.200612", "Namebak1.txt.2006ab"})
        write(name, "a person's copy");
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    ASSERT_TRUE(station.start(dir.path()));
    ASSERT_TRUE(station.waitForMainWindow());
    // Nobody tests: the waiting line goes in at start-up all the same.
    EXPECT_EQ(dir.waitForLogLines(1, 20000), QStringList{waiting});
    // The spool is emptied just after its lines are in.
    const auto spooled = [&] { return QFileInfo(dir.file("LOGSPOOL.TXT")).size(); };
    QDeadlineTimer spoolEmptied(5000);
    while (spooled() > 0 && !spoolEmptied.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(spooled(), 0);
    EXPECT_FALSE(QFile::exists(dir.file(".KESTROVA.INI.esdlog-q1W2e3")));
    EXPECT_FALSE(QFile::exists(dir.file(".NAMES.TXT.esdlog-Zx9Yw8")));
    for (const char* name : {"NAMES.TXT.backup", "KESTROVA.INI.orig01", "LOG.TXT.200612", "Namebak1.txt.2006ab"})
        EXPECT_TRUE(QFile::exists(dir.file(name))) << name;
    EXPECT_TRUE(station.isRunning());
}

} // namespace
