/*
 * Tests the screen saver switch with and without an X display. The tests run on a platform other
 * than xcb, so the shared `screenSaver()` has no display: it reports inactive and refuses both
 * settings, and so does `createX11ScreenSaver(nullptr)`. With a display, the test uses an X server
 * it starts itself. Switching off sets that server's timeout to 0 and keeps its other settings.
 * Switching on brings back the timeout read when the object was made. The server's own settings
 * are read first and written back at the end.
 */
#include "platform/ui/ScreenSaver.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <X11/Xlib.h>

TEST(ScreenSaver, WithoutAnXDisplayItIsInactiveAndUntouched)
{
    // The checks below assume no X display; under xcb they would act on a real desktop.
    ASSERT_NE(QGuiApplication::platformName(), QLatin1String("xcb")) << "the tests run offscreen";
    ScreenSaver& saver = screenSaver();
    EXPECT_FALSE(saver.isActive());
    EXPECT_FALSE(saver.setActive(false));
    EXPECT_FALSE(saver.setActive(true));
    EXPECT_FALSE(saver.isActive());
    // A null display gives an object that reports inactive.
    EXPECT_FALSE(createX11ScreenSaver(nullptr)->isActive());
}

// On an X server of the test's own, so that it runs wherever the tests run and never touches a desktop's.
TEST(ScreenSaver, X11TimeoutIsSwitchedOffAndRestored)
{
    XServer x;
    QString why;
    ASSERT_TRUE(x.start(&why)) << why.toStdString();
    Display* display = XOpenDisplay(x.display().toLatin1().constData());
    ASSERT_NE(display, nullptr) << "no connection to " << x.display().toStdString();
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    // A nonzero timeout that is not the server's usual one, so the saver starts active and the
    // restore can be told from a default.
    XSetScreenSaver(display, 420, interval, blanking, exposures);

    {
        auto saver = createX11ScreenSaver(display);
        EXPECT_TRUE(saver->isActive());
        EXPECT_TRUE(saver->setActive(false));
        EXPECT_FALSE(saver->isActive());
        int now = -1, i = 0, b = 0, e = 0;
        XGetScreenSaver(display, &now, &i, &b, &e);
        EXPECT_EQ(now, 0);
        EXPECT_EQ(i, interval) << "the other settings stay";
        EXPECT_TRUE(saver->setActive(true));
        XGetScreenSaver(display, &now, &i, &b, &e);
        EXPECT_EQ(now, 420) << "the timeout seen at the start comes back";
    }
    {
        // A timeout of 0 makes the saver start inactive, so there is no earlier timeout for
        // `setActive(true)` to restore.
        XSetScreenSaver(display, 0, interval, blanking, exposures);
        auto saver = createX11ScreenSaver(display);
        EXPECT_FALSE(saver->isActive());
        EXPECT_TRUE(saver->setActive(true));
        EXPECT_TRUE(saver->isActive()) << "switched on with the server's usual timeout";
    }
    // Puts back the settings read before the test so the server ends as it started.
    XSetScreenSaver(display, timeout, interval, blanking, exposures);
    XCloseDisplay(display);
}
