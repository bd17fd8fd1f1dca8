#pragma once

#include <memory>

struct _XDisplay;

/**
 * Whether the screen saver may start. Under X11 that is the server's screen-saver timeout (0 is off);
 * where there is no X display (the offscreen platform, Wayland) the screen saver reads as inactive and
 * switching it does nothing.
 */
class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    virtual bool isActive() = 0;
    /** True when the setting was made. */
    virtual bool setActive(bool active) = 0;
};

/**
 * The X11 screen saver of `display` (not owned). The timeout found when it is made, or last seen active,
 * is the one that switching it on restores.
 */
std::unique_ptr<ScreenSaver> createX11ScreenSaver(_XDisplay* display);

/** The program's screen saver, chosen by the window platform at first use; tests install their own. */
ScreenSaver& screenSaver();
/** Null goes back to the one of the window platform. */
void setScreenSaver(ScreenSaver* saver);
