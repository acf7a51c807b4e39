/*
 * Decides whether Qt should be asked for X11 ahead of Wayland, and passes the wish on through
 * QT_QPA_PLATFORM. The constructor of QtPlatformChoice sets the variable and its destructor puts
 * the old state back, so the Qt application must be constructed between the two.
 */
#include "platform/desktop/QtPlatform.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool isSet(const char *value)
{
    return value && *value;
}

} // namespace

std::optional<std::string> preferredQtPlatform(const char *waylandDisplay, const char *display,
                                               const char *qtPlatform, bool platformArgument)
{
    if (platformArgument || isSet(qtPlatform))
        return std::nullopt;
    // With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 this gives "xcb;wayland"; with either one
    // empty, Qt decides.
    if (isSet(waylandDisplay) && isSet(display))
        return "xcb;wayland";
    return std::nullopt;
}

QtPlatformChoice::QtPlatformChoice(int argc, const char *const *argv)
{
    bool argument = false;
    for (int i = 1; i < argc && argv[i]; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            argument = true;
    const auto platform =
        preferredQtPlatform(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                            std::getenv("QT_QPA_PLATFORM"), argument);
    if (!platform)
        return;
    // Copied before setenv(), which may make the pointer from getenv() invalid.
    if (const char *before = std::getenv("QT_QPA_PLATFORM"))
        m_before = before;
    // Stays false when setenv() fails, so the destructor then leaves the environment alone.
    m_set = ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1) == 0;
}

QtPlatformChoice::~QtPlatformChoice()
{
    if (!m_set)
        return;
    if (m_before)
        ::setenv("QT_QPA_PLATFORM", m_before->c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
}

bool onWayland()
{
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void noteWindowSystemLimits()
{
    static bool noted = false;
    if (noted || !onWayland())
        return;
    // Set only once Wayland is seen: a call made before the Qt application exists doesn't use up
    // the note.
    noted = true;
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    std::fprintf(stderr,
                 "%s: running on Wayland, where windows cannot be kept off the taskbar or placed"
                 " by the program; with an X server beside the compositor (XWayland, DISPLAY set)"
                 " they can.\n",
                 name.constData());
}
