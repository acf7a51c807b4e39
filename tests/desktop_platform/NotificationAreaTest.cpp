/*
 * Drives a QtNotificationArea through its Win32-style notifyIcon call and checks the
 * QSystemTrayIcon objects that result. Requests are built by record() and sent through the
 * fixture's request(), and icon(window, id) gives the Qt object back for inspection. The tray's
 * presence is a flag in the fixture, so the tests need no desktop. Mouse activity goes the other
 * way: a test emits activated() on the Qt icon, runs the event loop, and reads what the registered
 * window procedure received.
 */
#include "platform/desktop/QtNotificationArea.h"
#include "platform/desktop/WinUser.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstring>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

constexpr HWND Window = 0x51;
constexpr UINT Callback = WM_USER + 3;

// The handle is the address of a QIcon, so the icon passed in must outlive the request. strncpy
// fills szTip with zeros after a short tip.
NOTIFYICONDATAA record(UINT id, UINT flags = NIF_MESSAGE | NIF_ICON | NIF_TIP,
                       const char *tip = "Voxaline", HICON icon = nullptr)
{
    NOTIFYICONDATAA data;
    data.hWnd = Window;
    data.uID = id;
    data.uFlags = flags;
    data.uCallbackMessage = Callback;
    data.hIcon = icon;
    std::strncpy(data.szTip, tip, sizeof data.szTip);
    return data;
}

QIcon filled(Qt::GlobalColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return QIcon(p);
}

// Reads a pixel in the middle of the 16x16 image, enough to tell two plain fills apart.
QRgb colourOf(QSystemTrayIcon *icon)
{
    return icon->icon().pixmap(16, 16).toImage().pixel(8, 8);
}

// Qt's tray as the program sees it, with a tray said to be there (the
// offscreen platform has none).
class NotificationAreaTest : public ::testing::Test {
protected:
    // The lambda reads trayThere when it is called, so a test can take the tray away or bring it
    // back after construction.
    QtNotificationArea area{[this] { return trayThere; }};
    bool trayThere = true;

    bool request(DWORD message, const NOTIFYICONDATAA &data)
    {
        return area.notifyIcon(message, data);
    }
};

TEST_F(NotificationAreaTest, IconsAreKnownByWindowAndId)
{
    struct Step {
        DWORD message;
        UINT id;
        bool accepted;
    };
    // The steps build on each other. The second add of 7 is refused because 7 exists, and after
    // its delete the modify is refused again. The last step sends 3, which is no NIM_ message used
    // here, while 7 exists, so the refusal is due to the message and not to a missing icon.
    const Step steps[] = {
        {NIM_MODIFY, 7, false}, {NIM_DELETE, 7, false}, {NIM_ADD, 7, true},
        {NIM_ADD, 7, false},    {NIM_ADD, 8, true},     {NIM_MODIFY, 7, true},
        {NIM_DELETE, 7, true},  {NIM_DELETE, 7, false}, {NIM_MODIFY, 7, false},
        {NIM_ADD, 7, true},     {3, 7, false},
    };
    for (const Step &s : steps)
        EXPECT_EQ(request(s.message, record(s.id)), s.accepted) << s.message << " " << s.id;
    EXPECT_NE(area.icon(Window, 7), nullptr);
    EXPECT_NE(area.icon(Window, 8), nullptr);
    EXPECT_EQ(area.icon(Window + 1, 7), nullptr);
}

TEST_F(NotificationAreaTest, NoTrayNoIcon)
{
    trayThere = false;
    EXPECT_FALSE(request(NIM_ADD, record(1)));
    EXPECT_EQ(area.icon(Window, 1), nullptr);
    // The refused add must leave nothing behind, or this one would fail as a duplicate.
    trayThere = true;
    EXPECT_TRUE(request(NIM_ADD, record(1)));
}

TEST_F(NotificationAreaTest, ModifyChangesOnlyTheFieldsItNames)
{
    const QIcon red = filled(Qt::red), blue = filled(Qt::blue);
    ASSERT_TRUE(request(NIM_ADD, record(1, NIF_ICON | NIF_TIP, "first", &red)));
    QSystemTrayIcon *icon = area.icon(Window, 1);
    EXPECT_EQ(icon->toolTip(), "first");
    EXPECT_EQ(colourOf(icon), QColor(Qt::red).rgb());

    // The record carries the blue icon too, but NIF_ICON is not set, so the red one must stay. The
    // same Qt object is read throughout: a modify may not replace it.
    EXPECT_TRUE(request(NIM_MODIFY, record(1, NIF_TIP, "second", &blue)));
    EXPECT_EQ(icon->toolTip(), "second");
    EXPECT_EQ(colourOf(icon), QColor(Qt::red).rgb());

    EXPECT_TRUE(request(NIM_MODIFY, record(1, NIF_ICON, "third", &blue)));
    EXPECT_EQ(icon->toolTip(), "second");
    EXPECT_EQ(colourOf(icon), QColor(Qt::blue).rgb());

    // A tip that fills all 64 bytes has no NUL.
    NOTIFYICONDATAA full = record(1, NIF_TIP);
    std::memset(full.szTip, 'x', sizeof full.szTip);
    EXPECT_TRUE(request(NIM_MODIFY, full));
    EXPECT_EQ(icon->toolTip(), QString(64, 'x'));
}

TEST_F(NotificationAreaTest, MouseActivityIsPostedToTheWindow)
{
    using Message = std::tuple<UINT, WPARAM, LPARAM>;
    std::vector<Message> got;
    registerWindowProc(Window, [&](UINT m, WPARAM w, LPARAM l) { got.emplace_back(m, w, l); });
    ASSERT_TRUE(request(NIM_ADD, record(9)));
    ASSERT_TRUE(request(NIM_ADD, record(10, NIF_ICON | NIF_TIP))); // wants no messages

    struct Case {
        QSystemTrayIcon::ActivationReason reason;
        std::vector<LPARAM> mouse;
    };
    // A double click must give two messages in this order; a middle click has no counterpart and
    // gives none.
    const Case cases[] = {
        {QSystemTrayIcon::Trigger, {WM_LBUTTONUP}},
        {QSystemTrayIcon::DoubleClick, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {QSystemTrayIcon::Context, {WM_RBUTTONUP}},
        {QSystemTrayIcon::MiddleClick, {}},
        {QSystemTrayIcon::Unknown, {}},
    };
    for (const Case &c : cases) {
        got.clear();
        emit area.icon(Window, 9)->activated(c.reason);
        emit area.icon(Window, 10)->activated(c.reason);
        // The messages are posted, so they reach the window procedure when events are processed.
        QCoreApplication::processEvents();
        std::vector<Message> expected;
        for (LPARAM m : c.mouse)
            expected.emplace_back(Callback, 9, m);
        EXPECT_EQ(got, expected) << c.reason;
    }

    // The callback message can be changed; a removed icon reports nothing.
    NOTIFYICONDATAA changed = record(9, NIF_MESSAGE);
    changed.uCallbackMessage = WM_USER + 4;
    ASSERT_TRUE(request(NIM_MODIFY, changed));
    got.clear();
    emit area.icon(Window, 9)->activated(QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<Message>{{WM_USER + 4, 9, WM_LBUTTONUP}}));
    // The procedure holds a reference to got, so it has to go before got does.
    unregisterWindowProc(Window);
}

} // namespace
