/*
 * Checks the requests a TTaskIcon sends to the shell and the events it raises from the shell's
 * notifications. Activating sends NIM_ADD, a change while active NIM_MODIFY, and deactivating or
 * destroying NIM_DELETE; notifications come back as WM_USER messages to the icon's window, with
 * the identifier and the mouse message as parameters. A test must call activate before notify,
 * since that is where the window handle is stored. The log of shell calls is often cleared between
 * steps, so an index counts from the last clearing.
 */
#include "desktop/TaskIcon.h"
#include "platform/desktop/WinUser.h"
#include "platform/desktop/testing/FakeNotificationArea.h"
#include "platform/desktop/testing/FakeWindowSystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

namespace {

class TaskIconTest : public ::testing::Test {
protected:
    TaskIconTest()
    {
        icon->SetParent(&form);
        icon->SetToolTip("Voxaline");
        icon->OnClick.set([this](QObject *) { ++clicks; });
        icon->OnDblClick.set([this](QObject *) { ++dblClicks; });
    }

    // Gives a second icon without the tooltip and handlers that the fixture sets on its own.
    TTaskIcon *newIcon()
    {
        auto *i = new TTaskIcon(&form);
        i->SetParent(&form);
        return i;
    }

    void activate()
    {
        icon->SetActive(true);
        ASSERT_TRUE(icon->Active());
        // The handle is taken from the add request, as a real shell would learn it. The log is
        // then emptied so that tests count only what they cause themselves.
        window = shell.calls.at(0).data.hWnd;
        shell.calls.clear();
    }

    // As the shell reports a mouse message over the icon.
    void notify(WPARAM id, LPARAM mouse)
    {
        ASSERT_TRUE(PostMessageA(window, WM_USER, id, mouse));
        QCoreApplication::processEvents();
    }

    // The fakes come before the form so that they outlive it.
    FakeNotificationArea shell;
    FakeWindowSystem desktop;
    TWinControl form;
    TTaskIcon *icon = new TTaskIcon(&form);
    HWND window = 0;
    int clicks = 0;
    int dblClicks = 0;
};

} // namespace

TEST_F(TaskIconTest, EqualWritesMakeNoShellCall)
{
    // Only an active icon proves anything here, because an inactive one makes no shell call even
    // for a real change.
    activate();
    const struct {
        const char *what;
        std::function<void()> write;
    } cases[] = {
        {"Active", [&] { icon->SetActive(true); }},
        {"ToolTip", [&] { icon->SetToolTip("Voxaline"); }},
        {"TaskIconID", [&] { icon->SetTaskIconID(0); }},
        {"own Icon", [&] { icon->SetIcon(icon->Icon()); }},
    };
    for (const auto &c : cases) {
        c.write();
        EXPECT_TRUE(shell.calls.empty()) << c.what;
    }
}

TEST_F(TaskIconTest, AddFillsTheRecordModifySendsAFreshOneDeleteTheStoredOne)
{
    icon->SetActive(true);
    ASSERT_EQ(shell.calls.size(), 1u);
    // Kept as a copy, since the log grows with the requests that follow.
    const NOTIFYICONDATAA added = shell.calls[0].data;
    EXPECT_EQ(shell.calls[0].message, NIM_ADD);
    EXPECT_EQ(added.hWnd, HWND(icon->winId()));
    EXPECT_EQ(added.uID, 0u);
    EXPECT_EQ(added.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(added.uCallbackMessage, WM_USER);
    EXPECT_NE(added.hIcon, nullptr);
    EXPECT_EQ(shell.calls[0].tip(), "Voxaline");

    icon->SetToolTip("VOXALINE"); // letter case counts
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].message, NIM_MODIFY);
    EXPECT_EQ(shell.calls[1].tip(), "VOXALINE");
    EXPECT_EQ(shell.calls[1].data.hWnd, added.hWnd);

    // The tooltip is VOXALINE by now, yet the delete carries Voxaline: a modify sends its own
    // record and leaves the stored one as it was.
    icon->SetActive(false);
    ASSERT_EQ(shell.calls.size(), 3u);
    EXPECT_EQ(shell.calls[2].message, NIM_DELETE);
    EXPECT_EQ(shell.calls[2].tip(), "Voxaline"); // as the add left it
    EXPECT_FALSE(icon->Active());
}

TEST_F(TaskIconTest, ToolTipIsCutTo64CharactersAndTheShellFieldTo63Bytes)
{
    activate();
    const QString a62(62, u'a');
    // The kept text is limited in characters, the sent one in bytes. 70 letters are kept as 64 and
    // sent as 63; 62 letters and a two-byte character are kept whole, but need 64 bytes.
    const struct {
        QString written, kept;
        QByteArray sent;
    } cases[] = {
        {QString(70, u'x'), QString(64, u'x'), QByteArray(63, 'x')},
        // Two bytes would not fit after 62: the character is left out whole.
        {a62 + u'\u00e9', a62 + u'\u00e9', QByteArray(62, 'a')},
        {"Tip", "Tip", "Tip"},
    };
    for (const auto &c : cases) {
        icon->SetToolTip(c.written);
        EXPECT_EQ(icon->ToolTip(), c.kept);
        ASSERT_FALSE(shell.calls.empty());
        EXPECT_EQ(shell.calls.back().tip(), c.sent.toStdString());
    }
    // What is cut to the value it has already is no change.
    shell.calls.clear();
    // "Tip" is the current value, so nothing is sent. The 64 letters are a change and send once.
    // The last text is cut to those same 64 before it is compared, so it sends nothing.
    icon->SetToolTip("Tip");
    icon->SetToolTip(QString(64, u'y'));
    icon->SetToolTip(QString(64, u'y') + "more");
    EXPECT_EQ(shell.calls.size(), 1u);
}

TEST_F(TaskIconTest, AnotherIconIsCopiedAndReachesTheShellOnlyWhenActive)
{
    QFile file(QStringLiteral(VOX_ASSETS_DIR "/icon/icon.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TIcon other;
    other.setData(file.readAll());

    icon->SetIcon(&other);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_NE(icon->Icon(), &other);
    EXPECT_EQ(icon->Icon()->data(), other.data());

    icon->SetActive(true);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_FALSE(shell.calls[0].data.hIcon->isNull());
    TIcon empty;
    // An empty icon still counts as a change: the shell is told with a modify, and the tray icon
    // is not removed.
    icon->SetIcon(&empty);
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].message, NIM_MODIFY);
    EXPECT_TRUE(icon->Icon()->Empty());
    EXPECT_FALSE(other.Empty()); // the caller's object is left alone
}

// The pictures drawn for other sizes go to the shell beside the icon's own,
// each given back unscaled at its size, with the theme name they come under.
TEST_F(TaskIconTest, TrayPicturesJoinTheIconsOwnUnderTheThemeName)
{
    QFile file(QStringLiteral(VOX_ASSETS_DIR "/icon/icon.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TIcon own;
    own.setData(file.readAll());
    icon->SetIcon(&own);
    icon->SetActive(true);
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_TRUE(shell.calls[0].data.hIcon->name().isEmpty());

    QImage small(16, 16, QImage::Format_ARGB32);
    small.fill(0xff00ffff);
    // One odd pixel makes a scaled or smoothed copy differ from the original in the exact
    // comparison below.
    small.setPixel(3, 5, 0xff000000);
    QImage tray(22, 22, QImage::Format_ARGB32);
    tray.fill(0xffff0000);
    icon->SetTrayPictures({small, tray}, QStringLiteral("voxaline"));
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[1].message, NIM_MODIFY);
    const QIcon sent = *shell.calls[1].data.hIcon;
    EXPECT_EQ(sent.name(), QStringLiteral("voxaline"));
    const QList<QSize> sizes = sent.availableSizes();
    // The 32 pixel size is in neither tray picture, so it must come from the icon's own image.
    for (const QSize size : {QSize(16, 16), QSize(22, 22), QSize(32, 32)})
        EXPECT_TRUE(sizes.contains(size)) << size.width();
    // A ratio of 1.0 asks for exactly 16 pixels whatever the screen. Both sides need the same
    // format, because images of different formats do not compare equal.
    EXPECT_EQ(sent.pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
              small);
    EXPECT_EQ(sent.pixmap(QSize(32, 32), 1.0).toImage().convertToFormat(QImage::Format_ARGB32),
              own.image().convertToFormat(QImage::Format_ARGB32));

    // An empty list takes the added pictures and the name away again, which costs one more modify.
    icon->SetTrayPictures({}, QString());
    ASSERT_EQ(shell.calls.size(), 3u);
    EXPECT_TRUE(shell.calls[2].data.hIcon->name().isEmpty());
    EXPECT_FALSE(shell.calls[2].data.hIcon->availableSizes().contains(QSize(16, 16)));
}

TEST_F(TaskIconTest, NotificationsBecomeClicksAndDoubleClicks)
{
    activate();
    // A double-click: the click of its first press, the double-click, and
    // the click of its second release.
    for (const LPARAM mouse : {WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        notify(0, mouse);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dblClicks, 1);

    notify(7, WM_LBUTTONUP); // another identifier
    notify(0, 513);          // button down
    notify(0, 512);          // mouse move
    notify(0, 519);          // middle button
    notify(0, WM_RBUTTONUP); // right click, nobody asks
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(dblClicks, 1);
    // The cursor is asked for only when a right click has a handler, and none is set here.
    EXPECT_TRUE(std::find(desktop.calls.begin(), desktop.calls.end(), "GetCursorPos") ==
                desktop.calls.end());
}

TEST_F(TaskIconTest, RightClickReportsTheRightButtonAndTheCursor)
{
    activate();
    struct Seen {
        QObject *sender;
        TMouseButton button;
        TShiftState shift;
        int x, y;
    };
    std::vector<Seen> seen;
    icon->OnRightClick.set(
        [&](QObject *sender, TMouseButton button, TShiftState shift, int x, int y) {
            seen.push_back({sender, button, shift, x, y});
        });
    // The notification carries no position, so the handler's coordinates must come from the
    // cursor.
    desktop.cursor = POINT{640, 17};
    notify(0, WM_RBUTTONUP);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].sender, icon);
    EXPECT_EQ(seen[0].button, mbRight);
    EXPECT_EQ(seen[0].shift, TShiftState());
    EXPECT_EQ(seen[0].x, 640);
    EXPECT_EQ(seen[0].y, 17);
}

TEST_F(TaskIconTest, RefusedRequestsLeaveTheFlagAndALaterWriteTriesAgain)
{
    shell.accept = false;
    icon->SetActive(true);
    // The refused add left the flag false, so this is not an equal write and asks the shell again,
    // which makes two calls.
    icon->SetActive(true);
    EXPECT_FALSE(icon->Active());
    EXPECT_EQ(shell.calls.size(), 2u);
    shell.accept = true;
    icon->SetActive(true);
    EXPECT_TRUE(icon->Active());

    shell.accept = false;
    icon->SetActive(false);
    EXPECT_TRUE(icon->Active());
}

TEST_F(TaskIconTest, DestroyingAnActiveIconRemovesItWithTheStoredRecordFirst)
{
    // The inactive round shows that an icon which was never added sends no delete.
    for (const bool active : {true, false}) {
        shell.calls.clear();
        TTaskIcon *i = newIcon();
        i->SetToolTip("added");
        i->SetActive(active);
        i->SetToolTip("changed");
        const HWND w = HWND(i->winId());
        // Leaves only the calls of the destructor to be counted.
        shell.calls.clear();
        // A value that no call count here reaches, so the check below fails if the signal never
        // comes.
        std::size_t callsWhenIconFreed = 99;
        // Notes how many requests had been made when the picture was freed. One means that the
        // delete went out first, while the picture still existed.
        QObject::connect(i->Icon(), &QObject::destroyed,
                         [&] { callsWhenIconFreed = shell.calls.size(); });
        delete i;
        if (active) {
            ASSERT_EQ(shell.calls.size(), 1u);
            EXPECT_EQ(shell.calls[0].message, NIM_DELETE);
            EXPECT_EQ(shell.calls[0].data.hWnd, w);
            EXPECT_EQ(shell.calls[0].tip(), "added");
            EXPECT_EQ(callsWhenIconFreed, 1u);
        } else {
            EXPECT_TRUE(shell.calls.empty());
        }
        // Its window no longer takes notifications.
        EXPECT_FALSE(PostMessageA(w, WM_USER, 0, WM_LBUTTONUP));
    }
}

TEST_F(TaskIconTest, WhileTheLayoutIsReadWritesOnlyStoreAndLoadedAdds)
{
    TTaskIcon *i = newIcon();
    // Set by hand to stand for a layout being read. Until Loaded, the request to activate is only
    // remembered and Active still reads false; Loaded then sends one add with all the stored
    // values.
    i->setComponentState(csLoading, true);
    i->SetToolTip("Loaded");
    i->SetTaskIconID(3);
    i->SetActive(true);
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_FALSE(i->Active());

    i->Loaded();
    ASSERT_EQ(shell.calls.size(), 1u);
    EXPECT_EQ(shell.calls[0].message, NIM_ADD);
    EXPECT_EQ(shell.calls[0].data.uID, 3u);
    EXPECT_EQ(shell.calls[0].tip(), "Loaded");
    EXPECT_TRUE(i->Active());
}

TEST_F(TaskIconTest, ANewIdentifierWhileActiveMovesTheIcon)
{
    activate();
    icon->SetTaskIconID(5);
    // The shell knows an icon by its identifier, so a new one takes a delete under 0 and then an
    // add under 5.
    ASSERT_EQ(shell.calls.size(), 2u);
    EXPECT_EQ(shell.calls[0].message, NIM_DELETE);
    EXPECT_EQ(shell.calls[0].data.uID, 0u);
    EXPECT_EQ(shell.calls[1].message, NIM_ADD);
    EXPECT_EQ(shell.calls[1].data.uID, 5u);
    EXPECT_TRUE(icon->Active());

    notify(5, WM_LBUTTONUP);
    // The old identifier is ignored after the move, so only the first of the two notifications
    // counts as a click.
    notify(0, WM_LBUTTONUP);
    EXPECT_EQ(clicks, 1);
}
