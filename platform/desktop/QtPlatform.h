#pragma once

#include <optional>
#include <string>

// Which of Qt's window-system platforms the program runs on. The window
// services (a window kept off the taskbar, placed, found by its title) are
// X11's; a Wayland compositor offers none of them to its clients.

// The platform to ask Qt for, given the environment: "xcb;wayland" (X11
// through the compositor's XWayland, and Wayland should that X server not
// answer) when a Wayland session has an X server beside it; none (Qt's own
// choice) otherwise, and always when the user chose a platform, with
// QT_QPA_PLATFORM or Qt's -platform argument. Empty variables count as unset.
std::optional<std::string> preferredQtPlatform(const char *waylandDisplay, const char *display,
                                               const char *qtPlatform, bool platformArgument);

// Asks Qt for the preferred platform while it lives: made just before the
// Qt application, so that only Qt's start reads the choice and the
// environment is as it was afterwards (for the programs this one starts).
class QtPlatformChoice {
public:
    QtPlatformChoice(int argc, const char *const *argv);
    ~QtPlatformChoice();
    QtPlatformChoice(const QtPlatformChoice &) = delete;
    QtPlatformChoice &operator=(const QtPlatformChoice &) = delete;

private:
    bool m_set = false;
    std::optional<std::string> m_before; // an empty QT_QPA_PLATFORM stays so
};

// Watches Qt's start while it lives. Should Qt find no window system to run
// on, it would end the process with an abort and advice about reinstalling;
// the program ends instead with exit code 1 and one line on stderr that says
// which displays it tried (DISPLAY, WAYLAND_DISPLAY). The messages of Qt's
// start (why a plugin failed) are held back meanwhile, and written once Qt
// has started.
// Made before the platform choice, so that it sees the environment as the
// user left it.
class QtStartWatch {
public:
    QtStartWatch();
    ~QtStartWatch();
    QtStartWatch(const QtStartWatch &) = delete;
    QtStartWatch &operator=(const QtStartWatch &) = delete;
};

// What the line says, given the environment (null or empty: not set).
std::string noDisplayMessage(const char *display, const char *waylandDisplay,
                             const char *qtPlatform);

// Whether Qt runs on Wayland (only once the Qt application exists).
bool onWayland();

// On Wayland, says once on stderr what the window services cannot do there.
void noteWindowSystemLimits();
