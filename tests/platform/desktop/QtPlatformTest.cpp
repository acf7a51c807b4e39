#include "platform/desktop/QtPlatform.h"
#include "platform/desktop/WinUser.h"
#include "platform/desktop/X11WindowSystem.h"

#include <QWidget>
#include <gtest/gtest.h>

// X11 through XWayland whenever a Wayland session has an X server beside it,
// unless the user chose; without both displays, Qt's own choice.
TEST(QtPlatform, PrefersX11UnderWaylandUnlessTheUserChose)
{
    const struct {
        const char *wayland, *display, *qtPlatform;
        bool argument;
        std::optional<std::string> expected;
    } rows[] = {
        {"wayland-0", ":0", nullptr, false, "xcb;wayland"},
        {"wayland-0", ":0", "", false, "xcb;wayland"},
        {"wayland-0", ":0", "wayland", false, std::nullopt},
        {"wayland-0", ":0", "xcb", false, std::nullopt},
        {"wayland-0", ":0", nullptr, true, std::nullopt},
        {"wayland-0", nullptr, nullptr, false, std::nullopt},
        {"wayland-0", "", nullptr, false, std::nullopt},
        {nullptr, ":0", nullptr, false, std::nullopt},
        {"", ":0", nullptr, false, std::nullopt},
        {nullptr, nullptr, nullptr, false, std::nullopt},
    };
    for (const auto &row : rows)
        EXPECT_EQ(preferredQtPlatform(row.wayland, row.display, row.qtPlatform, row.argument),
                  row.expected)
            << "WAYLAND_DISPLAY=" << (row.wayland ? row.wayland : "(unset)")
            << " DISPLAY=" << (row.display ? row.display : "(unset)")
            << " QT_QPA_PLATFORM=" << (row.qtPlatform ? row.qtPlatform : "(unset)")
            << (row.argument ? " -platform" : "");
}

// With no display to start on, the one line names what was tried; empty
// counts as unset, as it does for Qt.
TEST(QtPlatform, NoDisplayLineNamesWhatWasTried)
{
    const struct {
        const char *display, *wayland, *qtPlatform, *expected;
    } rows[] = {
        {nullptr, nullptr, nullptr,
         "no display to show a window on: DISPLAY and WAYLAND_DISPLAY are not set"},
        {"", "", "", "no display to show a window on: DISPLAY and WAYLAND_DISPLAY are not set"},
        {":9", nullptr, nullptr,
         "cannot open a display: tried DISPLAY=:9; WAYLAND_DISPLAY is not set"},
        {nullptr, "wayland-1", nullptr,
         "cannot open a display: tried WAYLAND_DISPLAY=wayland-1; DISPLAY is not set"},
        {":9", "wayland-1", "wayland",
         "cannot open a display: tried DISPLAY=:9 and WAYLAND_DISPLAY=wayland-1 "
         "(QT_QPA_PLATFORM=wayland)"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(noDisplayMessage(row.display, row.wayland, row.qtPlatform), row.expected);
}

namespace {

// The environment as it was before the test, put back after it.
class SavedVariable {
public:
    explicit SavedVariable(const char *name) : m_name(name)
    {
        if (const char *v = std::getenv(name))
            m_value = v;
    }
    ~SavedVariable()
    {
        if (m_value)
            ::setenv(m_name, m_value->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<std::string> m_value;
};

} // namespace

// The choice holds while Qt starts and is gone afterwards; -platform on the
// command line is the user's choice too.
TEST(QtPlatform, ChoiceLastsOnlyWhileQtStarts)
{
    const SavedVariable wayland("WAYLAND_DISPLAY"), display("DISPLAY"), qt("QT_QPA_PLATFORM");
    ::setenv("WAYLAND_DISPLAY", "wayland-9", 1);
    ::setenv("DISPLAY", ":9", 1);
    ::unsetenv("QT_QPA_PLATFORM");
    const char *plain[] = {"voxaline", nullptr};
    {
        const QtPlatformChoice choice(1, plain);
        ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb;wayland");
    }
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);

    const char *chosen[] = {"voxaline", "-platform", "wayland", nullptr};
    {
        const QtPlatformChoice choice(3, chosen);
        EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
    }

    ::setenv("QT_QPA_PLATFORM", "", 1);
    {
        const QtPlatformChoice choice(1, plain);
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb;wayland");
    }
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "");

    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    {
        const QtPlatformChoice choice(1, plain);
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland");
    }
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland");
}

// Under a Qt platform without an X server (Wayland; offscreen here) the X11
// window services do nothing and say so, even for the program's own shown
// window, and with DISPLAY naming an X server that is not there.
TEST(QtPlatform, X11WindowServicesWithoutAnXServerDoNothing)
{
    const SavedVariable display("DISPLAY");
    ::setenv("DISPLAY", ":97", 1);
    QWidget shown;
    shown.setWindowTitle(QStringLiteral("Shown"));
    shown.show();
    const auto own = HWND(shown.winId());

    X11WindowSystem x11;
    EXPECT_EQ(x11.findWindow(nullptr), HWND(0));
    EXPECT_EQ(x11.findWindow("Shown"), HWND(0));
    EXPECT_EQ(x11.findOwnWindow("Shown"), HWND(0));
    EXPECT_FALSE(x11.setWindowText(own, "Other"));
    for (int command : {SW_HIDE, SW_SHOW, SW_RESTORE, SW_MINIMIZE})
        EXPECT_FALSE(x11.showWindow(own, command)) << command;
    EXPECT_FALSE(x11.isIconic(own));
    EXPECT_FALSE(x11.bringWindowToTop(own));
    EXPECT_EQ(x11.cursorPos(), std::nullopt);
    EXPECT_FALSE(x11.setSkipTaskbar(own));
    EXPECT_TRUE(shown.isVisible());
    EXPECT_EQ(shown.windowTitle(), QStringLiteral("Shown"));
    EXPECT_FALSE(onWayland());
}
