#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

namespace {

const QString kMainCaption = QStringLiteral(" ESD PROTECTION TEST LOG");
const QString kPressCaption = QStringLiteral("Press Button");
const QString kSimulatorCaption = QStringLiteral("Simulate Test Button Press");
const QString kTestCaption = QStringLiteral(" ESD Protection Test Results");
const QString kResultsCaption = QStringLiteral("Results");

/** An X tool's output on the display (xprop, xwininfo), or nothing when it failed. */
std::optional<QString> xtool(const XServer& x, const QString& program, const QStringList& args)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    tool.setProcessEnvironment(env);
    tool.start(program, args);
    if (!tool.waitForFinished(5000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

/** What the screen shows of a window, taken as a picture from outside; a null image when that failed. */
QImage screenshot(const XServer& x, const QString& windowId)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x.display());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("import"), {QStringLiteral("-window"), windowId, QStringLiteral("png:-")});
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QImage::fromData(tool.readAllStandardOutput(), "PNG");
}

/** A property of a window as xprop prints it ("NAME(TYPE) = values"), or nothing. */
std::optional<QString> property(const XServer& x, const QString& windowId, const QString& name)
{
    return xtool(x, QStringLiteral("xprop"), {QStringLiteral("-id"), windowId, name});
}

/** The frame that the window manager put around the window: left, right, top, bottom. */
QString frameExtents(const XServer& x, const QString& windowId)
{
    const auto text = property(x, windowId, QStringLiteral("_NET_FRAME_EXTENTS"));
    if (!text || !text->contains(u'='))
        return QStringLiteral("(none)");
    return text->section(u'=', 1).trimmed();
}

/** Whether the window is shown (mapped and viewable) and not hidden by a minimize. */
bool isShown(const XServer& x, const QString& windowId)
{
    const auto info = xtool(x, QStringLiteral("xwininfo"), {QStringLiteral("-id"), windowId});
    const auto state = property(x, windowId, QStringLiteral("_NET_WM_STATE"));
    return info && info->contains(QLatin1String("IsViewable")) && state &&
           !state->contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        // The smallest screen a station runs on.
        ASSERT_TRUE(x.start(&why, QStringLiteral("1024x768x24"))) << why.toStdString();
        ASSERT_TRUE(wm.start(&why)) << why.toStdString();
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
    WindowManager wm{x};
    ProgramDir dir;
    TesterPty tester;
    Station station{x};
};

// The main window has no control box: no title bar whose buttons could minimize, maximize or close it, and it
// covers the screen; minimized anyway while the administrator is logged out, it comes back maximized.
TEST_F(WindowManagerTest, MainWindowHasNoButtonsAndComesBackFromAMinimize)
{
    dir.writeSettings({{6, QStringLiteral("secret")}}); // the administrator password
    const auto main = station.startAtIdentification(dir.path());
    ASSERT_TRUE(main);
    EXPECT_EQ(frameExtents(x, *main), "0, 0, 0, 0");
    const auto geometry = xtool(x, QStringLiteral("xwininfo"), {QStringLiteral("-id"), *main});
    ASSERT_TRUE(geometry);
    EXPECT_TRUE(geometry->contains(QLatin1String("Width: 1024")) && geometry->contains(QLatin1String("Height: 768")))
        << geometry->toStdString();

    // A close request asks for the password; refused, the administrator stays logged out.
    ASSERT_TRUE(wm.requestClose(*main));
    ASSERT_TRUE(station.waitForWindow("Password", 5000));
    QTest::qWait(300);
    ASSERT_TRUE(station.keys({"Escape"}));
    ASSERT_TRUE(station.waitForNoWindow("Password", 5000));

    ASSERT_TRUE(xtool(x, QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), *main}));
    EXPECT_TRUE(XServer::waitUntil(5000, [&] { return isShown(x, *main); })) << "the minimized station stayed hidden";
    const auto state = property(x, *main, QStringLiteral("_NET_WM_STATE"));
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT")) &&
                state->contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")))
        << state->toStdString();
    // The next employee's name or badge reaches it again.
    EXPECT_TRUE(XServer::waitUntil(3000, [&] { return station.focusedWindow() == main; }));
    EXPECT_TRUE(station.isRunning());
}

// No title bar shows the main window's caption: the window draws it whole in a strip across its top, and the
// menu bar begins below it.
TEST_F(WindowManagerTest, MainWindowDrawsItsWholeCaptionAcrossItsTop)
{
    const QString caption = QStringLiteral("Acme Industrial Electronics Inc. ESD PROTECTION TEST LOG");
    dir.writeSettings({{4, QStringLiteral("Acme Industrial Electronics Inc.")}});
    ASSERT_TRUE(station.start(dir.path()));
    const auto main = station.waitForMainWindow(20000, caption);
    ASSERT_TRUE(main);
    ASSERT_TRUE(station.waitForNoWindow(QStringLiteral("GRINTALLO TEST LOG"), 10000));
    QTest::qWait(500);
    const QImage shot = screenshot(x, *main);
    ASSERT_FALSE(shot.isNull()) << "no picture of the main window";
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    const QColor strip(0, 0, 128);
    const auto isStrip = [&](int px, int py) { return shot.pixelColor(px, py) == strip; };
    ASSERT_TRUE(isStrip(1, 1)) << "no caption strip at the top left";
    int height = 0;
    while (height < shot.height() && isStrip(1, height))
        ++height;
    EXPECT_GE(height, 12);
    EXPECT_LE(height, 40);
    EXPECT_TRUE(isStrip(shot.width() - 2, height / 2)) << "the strip does not reach across the window";
    EXPECT_FALSE(isStrip(1, height)) << "the menu bar is not below the strip";
    // The caption's letters lie within the strip, clear of both ends: nothing of it is cut off.
    int left = shot.width();
    int right = -1;
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < shot.width(); ++px)
            if (shot.pixelColor(px, py).lightness() > 200) {
                left = std::min(left, px);
                right = std::max(right, px);
            }
    ASSERT_GE(right, 0) << "the strip shows no caption";
    EXPECT_GT(left, 8);
    EXPECT_LT(right, shot.width() - 8);
    // Centred in the strip, as the caption's length on the screen gives it.
    EXPECT_NEAR(left + right, shot.width(), 8);
    EXPECT_GT(right - left, 250);
}

// The prompt and the simulator have no control box either: no close button, their captions drawn whole, and a
// close request that a window manager still sends changes nothing.
TEST_F(WindowManagerTest, PromptAndSimulatorHaveNoCloseButtonAndIgnoreCloseRequests)
{
    dir.writeSettings({{5, QStringLiteral("-1")}}); // the tester simulator
    ASSERT_TRUE(station.startAtIdentification(dir.path()));
    ASSERT_TRUE(station.keys({"Return"}));
    for (const QString& caption : {kPressCaption, kSimulatorCaption}) {
        SCOPED_TRACE(caption.toStdString());
        const auto window = station.waitForWindow(caption, 5000);
        ASSERT_TRUE(window);
        EXPECT_EQ(frameExtents(x, *window), "0, 0, 0, 0");
        ASSERT_TRUE(wm.requestClose(*window));
        QTest::qWait(1000);
        EXPECT_EQ(station.windows(caption), QStringList{*window}) << "the close request closed the window";
        EXPECT_TRUE(isShown(x, *window));
    }
    EXPECT_TRUE(dir.logLines().isEmpty());
}

// Without a window manager (a kiosk, or the station served bare over VNC) nobody hands a new window the keyboard:
// every window that opens for the person at the station takes it by itself, so that Enter and Esc reach it
// without a click, and gives it back when it closes. The Press Button and results pictures never take it. No
// test here gives a window the focus: the keys go wherever the station put the keyboard.
class NoWindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString why;
        ASSERT_TRUE(x.start(&why, QStringLiteral("1024x768x24"))) << why.toStdString();
        dir.writeNames({employeeLine("Roe", "Tilda", "1-1001")});
        ASSERT_TRUE(tester.linkAs(dir.file("COM1")));
        // Away from every window, so that the keyboard cannot follow the pointer.
        ASSERT_TRUE(station.movePointerAway());
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "station output:\n" << station.output().toStdString() << '\n';
        station.stop();
    }

    /** Starts the station and waits until start-up has ended with the main window holding the keyboard. */
    void start(const std::map<int, QString>& settings = {})
    {
        dir.writeSettings(settings);
        ASSERT_TRUE(station.start(dir.path()));
        const auto found = station.waitForMainWindow();
        ASSERT_TRUE(found) << "no main window";
        main = *found;
        ASSERT_TRUE(station.waitForNoWindow(QStringLiteral("GRINTALLO TEST LOG"), 10000));
        ASSERT_TRUE(expectKeyboardAt(main, "the main window"));
    }

    /** Waits until the keyboard is in the window `id`; a failure naming `what` when it does not come. */
    bool expectKeyboardAt(const QString& id, const std::string& what)
    {
        const bool there = XServer::waitUntil(3000, [&] { return station.focusedWindow() == id; });
        EXPECT_TRUE(there) << "the keyboard is not in " << what << " but in "
                           << station.focusedWindow().value_or("nothing").toStdString();
        return there;
    }

    /** Whether a window of this caption has opened and the keyboard has come to it. */
    bool openedWithKeyboard(const QString& caption)
    {
        const auto window = station.waitForWindow(caption, 5000);
        EXPECT_TRUE(window) << "no window " << caption.toStdString();
        return window && expectKeyboardAt(*window, caption.toStdString());
    }

    XServer x;
    ProgramDir dir;
    TesterPty tester;
    Station station{x};
    QString main;
};

// Enter at the simulator presses Simulate; its re-armed successor after the fault takes the keyboard again,
// not the results picture beside it; Esc at the simulator ends the test; the name list has the keyboard back.
TEST_F(NoWindowManagerTest, TheSimulatorTakesTheKeyboardAndThePicturesNever)
{
    ASSERT_NO_FATAL_FAILURE(start({{5, QStringLiteral("-1")}})); // the tester simulator
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForWindow(kPressCaption, 5000));
    ASSERT_TRUE(openedWithKeyboard(kSimulatorCaption));
    ASSERT_TRUE(station.keys({"Return"}));
    // The design values fail the right heel of a person with the tester's limits.
    ASSERT_EQ(dir.waitForLogLines(1, 5000).size(), 1) << "Enter at the simulator judged nothing";
    ASSERT_TRUE(station.waitForWindow(kResultsCaption, 5000)) << "no results picture after the fault";
    ASSERT_TRUE(openedWithKeyboard(kSimulatorCaption));
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_EQ(dir.waitForLogLines(2, 5000).size(), 2) << "Enter at the re-armed simulator judged nothing";

    ASSERT_TRUE(openedWithKeyboard(kSimulatorCaption));
    ASSERT_TRUE(station.keys({"Escape"}));
    EXPECT_TRUE(station.waitForNoWindow(kTestCaption, 3000)) << "Esc at the simulator did not end the test";
    EXPECT_TRUE(station.waitForNoWindow(kPressCaption, 3000));
    expectKeyboardAt(main, "the main window after the test");
    EXPECT_EQ(dir.logLines().size(), 2);
}

// With the tester on its port the test window takes the keyboard (its Cancel has it), never the Press Button
// picture; after a fault the results picture leaves it there too, and Esc cancels the retest.
TEST_F(NoWindowManagerTest, TheTestWindowTakesTheKeyboardAndEscCancelsIt)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(station.keys({"Return"}));
    ASSERT_TRUE(station.waitForWindow(kPressCaption, 5000));
    const auto testWindow = station.waitForWindow(kTestCaption, 5000);
    ASSERT_TRUE(testWindow);
    ASSERT_TRUE(expectKeyboardAt(*testWindow, "the test window"));

    tester.drain();
    ASSERT_TRUE(tester.write("W=05.67M=OK, L=30.12M=OK, R=50.45M=OK, 00.50M<W<10.00M, 00.75M<F<50.00M"));
    ASSERT_TRUE(tester.readByte(5000)) << "no reply to the right heel high";
    ASSERT_TRUE(station.waitForWindow(kResultsCaption, 5000)) << "no results picture after the fault";
    QTest::qWait(500);
    ASSERT_TRUE(expectKeyboardAt(*testWindow, "the test window beside the results picture"));
    ASSERT_TRUE(station.keys({"Escape"}));
    EXPECT_TRUE(station.waitForNoWindow(kTestCaption, 3000)) << "Esc did not cancel the retest";
    EXPECT_TRUE(station.waitForNoWindow(kPressCaption, 3000));
    EXPECT_TRUE(station.waitForNoWindow(kResultsCaption, 3000));
    expectKeyboardAt(main, "the main window after the test");
    EXPECT_EQ(dir.logLines().size(), 1);
}

// The administrator's windows that stay open beside the main window take the keyboard too: Esc closes each.
TEST_F(NoWindowManagerTest, TheSetupWindowsTakeTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    struct Case {
        const char* command;
        QStringList keys;
        QString caption;
    };
    const Case cases[] = {
        {"User Information", {"alt+p", "Return"}, QStringLiteral("Modify Names")},
        {"Change All Limits", {"alt+p", "Down", "Down", "Down", "Down", "Return"}, QStringLiteral("Change all limits")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_TRUE(station.keys(c.keys));
        ASSERT_TRUE(openedWithKeyboard(c.caption));
        ASSERT_TRUE(station.keys({"Escape"}));
        EXPECT_TRUE(station.waitForNoWindow(c.caption, 3000)) << "Esc did not close it";
        expectKeyboardAt(main, "the main window after it closed");
    }
}

} // namespace
