#include "acceptance/support/Station.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <iostream>
#include <optional>

namespace {

const QString kMainCaption = QStringLiteral(" ESD PROTECTION TEST LOG");
const QString kPressCaption = QStringLiteral("Press Button");
const QString kSimulatorCaption = QStringLiteral("Simulate Test Button Press");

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

} // namespace
