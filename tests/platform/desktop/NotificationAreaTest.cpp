#include "platform/desktop/QtNotificationArea.h"
#include "platform/desktop/WinUser.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstring>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace {

constexpr HWND Window = 0x51;
constexpr UINT Callback = WM_USER + 3;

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

QRgb colourOf(QSystemTrayIcon *icon)
{
    return icon->icon().pixmap(16, 16).toImage().pixel(8, 8);
}

// Qt's tray as the program sees it, with the trays said to be there (the
// offscreen platform has none): an XEmbed tray unless a test says otherwise.
class NotificationAreaTest : public ::testing::Test {
protected:
    QtNotificationArea::Trays trays{true, false};
    QtNotificationArea area{[this] { return trays; }};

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

// An icon added with no tray there waits for one and is made, with what it
// was given meanwhile, as soon as a tray of either kind comes.
TEST_F(NotificationAreaTest, WithNoTrayTheIconWaitsForOne)
{
    const QIcon red = filled(Qt::red);
    for (const auto later : {QtNotificationArea::Trays{true, false}, {false, true}, {true, true}}) {
        trays = {};
        ASSERT_TRUE(request(NIM_ADD, record(1, NIF_MESSAGE | NIF_ICON | NIF_TIP, "first")));
        ASSERT_TRUE(request(NIM_MODIFY, record(1, NIF_ICON | NIF_TIP, "second", &red)));
        area.checkTrays();
        EXPECT_EQ(area.icon(Window, 1), nullptr);
        EXPECT_FALSE(area.iconInTray(Window, 1));

        trays = later;
        area.checkTrays();
        QSystemTrayIcon *icon = area.icon(Window, 1);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isVisible());
        EXPECT_EQ(icon->toolTip(), "second");
        EXPECT_EQ(colourOf(icon), QColor(Qt::red).rgb());
        // Qt makes an item whenever a host is there.
        EXPECT_EQ(area.isItem(Window, 1), later.itemHost);
        EXPECT_TRUE(area.iconInTray(Window, 1));

        // Its kind of tray goes: the icon is no longer in one.
        trays = {};
        EXPECT_FALSE(area.iconInTray(Window, 1));
        EXPECT_TRUE(request(NIM_DELETE, record(1)));
        EXPECT_FALSE(area.iconInTray(Window, 1));
    }
}

// The menu reaches Qt only for an item, whose host draws it: an XEmbed tray
// reports the right click and the program opens the menu itself.
TEST_F(NotificationAreaTest, OnlyAnItemGetsTheMenu)
{
    QMenu menu;
    EXPECT_FALSE(area.setIconMenu(Window, 1, &menu));
    ASSERT_TRUE(request(NIM_ADD, record(1)));
    EXPECT_TRUE(area.setIconMenu(Window, 1, &menu));
    EXPECT_EQ(area.icon(Window, 1)->contextMenu(), nullptr);

    trays = {false, true};
    ASSERT_TRUE(request(NIM_ADD, record(2)));
    EXPECT_TRUE(area.setIconMenu(Window, 2, &menu));
    EXPECT_EQ(area.icon(Window, 2)->contextMenu(), &menu);
    // Given before the icon is made, it is handed on when it is.
    trays = {};
    ASSERT_TRUE(request(NIM_ADD, record(3)));
    EXPECT_TRUE(area.setIconMenu(Window, 3, &menu));
    trays = {false, true};
    area.checkTrays();
    EXPECT_EQ(area.icon(Window, 3)->contextMenu(), &menu);
}

TEST_F(NotificationAreaTest, ModifyChangesOnlyTheFieldsItNames)
{
    const QIcon red = filled(Qt::red), blue = filled(Qt::blue);
    ASSERT_TRUE(request(NIM_ADD, record(1, NIF_ICON | NIF_TIP, "first", &red)));
    QSystemTrayIcon *icon = area.icon(Window, 1);
    EXPECT_EQ(icon->toolTip(), "first");
    EXPECT_EQ(colourOf(icon), QColor(Qt::red).rgb());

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
        QCoreApplication::processEvents();
        std::vector<Message> expected;
        for (LPARAM m : c.mouse)
            expected.emplace_back(Callback, 9, m);
        EXPECT_EQ(got, expected) << c.reason;
    }

    // An item's primary activation (Activate, one per click or one per
    // double-click, as the host likes) is a double-click; its secondary
    // activation is nothing; ContextMenu is the right click.
    trays = {false, true};
    ASSERT_TRUE(request(NIM_ADD, record(11)));
    ASSERT_TRUE(area.isItem(Window, 11));
    const Case itemCases[] = {
        {QSystemTrayIcon::Trigger, {WM_LBUTTONDBLCLK, WM_LBUTTONUP}},
        {QSystemTrayIcon::MiddleClick, {}},
        {QSystemTrayIcon::Context, {WM_RBUTTONUP}},
    };
    for (const Case &c : itemCases) {
        got.clear();
        emit area.icon(Window, 11)->activated(c.reason);
        QCoreApplication::processEvents();
        std::vector<Message> expected;
        for (LPARAM m : c.mouse)
            expected.emplace_back(Callback, 11, m);
        EXPECT_EQ(got, expected) << "item " << c.reason;
    }

    // The callback message can be changed; a removed icon reports nothing.
    NOTIFYICONDATAA changed = record(9, NIF_MESSAGE);
    changed.uCallbackMessage = WM_USER + 4;
    ASSERT_TRUE(request(NIM_MODIFY, changed));
    got.clear();
    emit area.icon(Window, 9)->activated(QSystemTrayIcon::Trigger);
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (std::vector<Message>{{WM_USER + 4, 9, WM_LBUTTONUP}}));
    unregisterWindowProc(Window);
}

} // namespace
