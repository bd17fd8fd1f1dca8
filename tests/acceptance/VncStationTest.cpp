#include "acceptance/support/Station.h"
#include "support/CupsTestServer.h"

#include <gtest/gtest.h>

#include <QTest>

#include <iostream>

namespace {

constexpr quint32 kReturn = 0xff0d;

// A station served over VNC has no window manager to give a new window the keyboard: without a printer the
// printer box comes first, and only Enter at the viewer gets the station past it, to the name list and a test.
TEST(ServedOverVnc, EveryStartUpBoxAndTheMainWindowTakeTheKeyboard)
{
    XServer x; // unused by the program, but the station's helpers are built around one
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    QTemporaryDir noServer;
    CupsServerOverride cups(QFile::encodeName(noServer.filePath(QStringLiteral("none.sock"))));
    ProgramDir dir;
    dir.writeSettings();
    dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
    TesterPty tester;
    ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
    Station station(x);
    const int port = 5900 + 77 + int(::getpid() % 100);
    ASSERT_TRUE(station.start(dir.path(), QStringLiteral("vnc:size=1024x768:addr=127.0.0.1:port=%1").arg(port)));
    VncKeyboard viewer;
    ASSERT_TRUE(viewer.connect(port, 10000)) << "no VNC server on port " << port;

    // Enter, as someone at the viewer would press it again and again until a test starts: the printer box,
    // the title window (which Enter closes early) and then the first name of the list.
    bool replied = false;
    for (int attempt = 0; attempt < 30 && !replied && station.isRunning(); ++attempt) {
        ASSERT_TRUE(viewer.press(kReturn));
        QTest::qWait(700);
        tester.drain();
        ASSERT_TRUE(tester.write(kPassLine));
        replied = tester.readByte(1000).has_value();
    }
    EXPECT_TRUE(replied) << "Enter at the viewer never reached the station's windows";
    if (HasFailure())
        std::cerr << "station output:\n" << station.output().toStdString() << '\n';
    station.stop();
}

} // namespace
