/*
 * Chooses a screen saver for the window platform and reads or switches the X11 screen-saver
 * timeout. screenSaver prefers an installed one; otherwise it builds the platform one on the first
 * call after a QGuiApplication exists. Under xcb with a display, that is the X11 version, which
 * remembers the last positive timeout. Elsewhere it is a stub that reads inactive and refuses
 * changes.
 */
#include "platform/ui/ScreenSaver.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace {
// The X server's own default timeout, for switching on a screen saver that was off when we first looked.
constexpr int kDefaultTimeoutSeconds = 600;

class NoScreenSaver final : public ScreenSaver {
public:
    bool isActive() override { return false; }
    bool setActive(bool) override { return false; }
};

class X11ScreenSaver final : public ScreenSaver {
public:
    // Reading once here records the timeout in force at creation, so a later setActive(true) can
    // bring it back.
    explicit X11ScreenSaver(Display* display) : m_display(display) { isActive(); }

    bool isActive() override
    {
        const Settings s = read();
        if (s.timeout > 0)
            m_restoreTimeout = s.timeout;
        return s.timeout > 0;
    }

    bool setActive(bool active) override
    {
        const Settings s = read();
        // For example, a timeout of 300 seen earlier is written back on true; if none was ever
        // seen, 600 is used; false always writes 0.
        const int timeout = active ? (m_restoreTimeout > 0 ? m_restoreTimeout : kDefaultTimeoutSeconds) : 0;
        // Interval, blanking and exposure settings are read fresh and passed back unchanged.
        XSetScreenSaver(m_display, timeout, s.interval, s.preferBlanking, s.allowExposures);
        XFlush(m_display);
        return true;
    }

private:
    struct Settings {
        int timeout = 0;
        int interval = 0;
        int preferBlanking = DefaultBlanking;
        int allowExposures = DefaultExposures;
    };
    Settings read() const
    {
        Settings s;
        XGetScreenSaver(m_display, &s.timeout, &s.interval, &s.preferBlanking, &s.allowExposures);
        return s;
    }

    Display* m_display;
    int m_restoreTimeout = 0;
};

std::unique_ptr<ScreenSaver> forPlatform()
{
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            if (Display* display = x11->display())
                return createX11ScreenSaver(display);
#endif
    return std::make_unique<NoScreenSaver>();
}

std::unique_ptr<ScreenSaver> g_platform;
ScreenSaver* g_installed = nullptr;
} // namespace

std::unique_ptr<ScreenSaver> createX11ScreenSaver(_XDisplay* display)
{
    if (!display)
        return std::make_unique<NoScreenSaver>();
    return std::make_unique<X11ScreenSaver>(display);
}

ScreenSaver& screenSaver()
{
    if (g_installed)
        return *g_installed;
    // Chosen once a window platform exists; before that there is no display to ask.
    if (!g_platform) {
        // Returned while no application exists; g_platform stays empty, so a later call still
        // picks the real one.
        static NoScreenSaver beforeWindows;
        if (!qGuiApp)
            return beforeWindows;
        g_platform = forPlatform();
    }
    return *g_platform;
}

void setScreenSaver(ScreenSaver* saver)
{
    g_installed = saver;
}
