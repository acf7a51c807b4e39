// The window and tray services against a real X server with the openbox
// window manager and the tint2 tray, watched through xprop, xwininfo and
// xdotool as independent witnesses.
#include "platform/desktop/QtNotificationArea.h"
#include "platform/desktop/ShellAPI.h"
#include "platform/desktop/WinUser.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {

// Polls condition, keeping Qt's events flowing, until it holds or 15 s pass.
template <class F> bool eventually(F condition)
{
    // The condition is tried before the clock, so one that already holds returns at once, and one
    // that runs slow tools may overrun the 15 s. Events must flow because some of the windows and
    // the tray icon belong to this very process.
    const QDeadlineTimer deadline(15000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    // xprop writes a title that is not ASCII as it is only in a UTF-8
    // locale (in the C locale, as escapes), whatever locale the tests got.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(15000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString hex(HWND w)
{
    return "0x" + QString::number(qulonglong(w), 16);
}

std::vector<HWND> idsIn(const QString &text)
{
    std::vector<HWND> ids;
    // Only what follows the first '#' counts: "_NET_CLIENT_LIST(WINDOW): window id # 0x1400003,
    // 0x1600003" gives two ids, and text without a '#' gives none.
    static const QRegularExpression number("0x[0-9a-fA-F]+");
    for (const auto &m : number.globalMatch(text.section('#', 1)))
        ids.push_back(HWND(m.captured().toULongLong(nullptr, 16)));
    return ids;
}

// What the window manager lists and shows, according to xprop and xwininfo.
bool managed(HWND w)
{
    const auto list = idsIn(run("xprop", {"-root", "_NET_CLIENT_LIST"}));
    return std::find(list.begin(), list.end(), w) != list.end();
}
HWND activeWindow()
{
    const auto ids = idsIn(run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}));
    return ids.empty() ? 0 : ids.front();
}
QString prop(HWND w, const char *name)
{
    return run("xprop", {"-id", hex(w), name}).trimmed();
}
bool viewable(HWND w)
{
    return run("xwininfo", {"-id", hex(w)}).contains("Map State: IsViewable");
}

// Other is for readings that do not fit together, such as a window already unmapped but still
// Normal in WM_STATE.
enum class Seen { Normal, Iconic, Withdrawn, Other };
Seen seen(HWND w)
{
    // The facts come from separate tool runs, so a window in mid-change can give a mixed answer;
    // poll with eventually where a change is under way.
    const QString wmState = prop(w, "WM_STATE");
    const bool inList = managed(w);
    if (inList && viewable(w) && wmState.contains("window state: Normal"))
        return Seen::Normal;
    if (inList && !viewable(w) && wmState.contains("window state: Iconic"))
        return Seen::Iconic;
    if (!inList && !viewable(w))
        return Seen::Withdrawn;
    return Seen::Other;
}

// A top-level window of another process; see window_probe.cpp.
struct Probe {
    explicit Probe(const QString &title, bool hidden = false)
    {
        process.start(QStringLiteral(WINDOW_PROBE),
                      hidden ? QStringList{title, "--hidden"} : QStringList{title});
        // Waits for the whole line with the window id. If the probe exits or stays silent for 15
        // s, the loop ends, the empty line converts to 0 and id shows that there is no window.
        while (!process.canReadLine() && process.waitForReadyRead(15000)) {
        }
        id = HWND(process.readLine().trimmed().toULongLong());
    }
    ~Probe()
    {
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
    HWND id = 0;
};

QString unique(const char *what)
{
    // The process id keeps titles apart from those of other runs on the same display, for example
    // "vox shown 4711". Within a run the same word gives the same title, so a test can ask for an
    // old title again.
    return QStringLiteral("vox %1 %2").arg(what).arg(getpid());
}

TEST(X11Windows, FoundByTitleShownOrWithdrawn)
{
    const QString shownTitle = unique("shown"), hiddenTitle = unique("never shown");
    Probe shown(shownTitle), hidden(hiddenTitle, true);
    ASSERT_TRUE(shown.id && hidden.id);
    ASSERT_TRUE(eventually([&] { return managed(shown.id); }));

    EXPECT_EQ(FindWindowA(nullptr, shownTitle.toUtf8()), shown.id);
    EXPECT_EQ(FindWindowA(nullptr, hiddenTitle.toUtf8()), hidden.id);
    EXPECT_EQ(FindWindowA(nullptr, unique("nobody").toUtf8()), 0u);
    // Exact titles only.
    EXPECT_EQ(FindWindowA(nullptr, shownTitle.left(8).toUtf8()), 0u);
    EXPECT_EQ(FindWindowA(nullptr, shownTitle.toUpper().toUtf8()), 0u);
    // Not this process's own.
    EXPECT_EQ(findOwnWindow(shownTitle.toUtf8()), 0u);
}

TEST(X11Windows, ToolkitHelperWindowsAreNoProgramWindows)
{
    // Qt's client leader, a hidden root window, carries the application's name.
    QRasterWindow window;
    window.setTitle(unique("with a leader"));
    window.create();
    const QString name = QGuiApplication::applicationDisplayName();
    // Makes sure first that a root child with this name exists; otherwise the 0 expected below
    // could also come from an absent window.
    ASSERT_TRUE(run("xwininfo", {"-root", "-children"}).contains('"' + name + '"'));
    EXPECT_EQ(FindWindowA(nullptr, name.toUtf8()), 0u);
}

TEST(X11Windows, RetitledEvenWhileItsOwnerLooksAway)
{
    Probe probe(unique("before"));
    ASSERT_TRUE(eventually([&] { return managed(probe.id); }));
    const QByteArray after = unique("after \xc3\xa9").toUtf8(); // not ASCII
    ASSERT_TRUE(SetWindowTextA(probe.id, after));
    // Read once, without polling, so the new title has to be on the server by the time
    // SetWindowTextA returns. Both the UTF-8 property and the older WM_NAME must carry it.
    EXPECT_EQ(prop(probe.id, "_NET_WM_NAME"), "_NET_WM_NAME(UTF8_STRING) = \"" + after + "\"");
    EXPECT_TRUE(prop(probe.id, "WM_NAME").endsWith("= \"" + after + "\""));
    EXPECT_EQ(FindWindowA(nullptr, after), probe.id);
    EXPECT_EQ(FindWindowA(nullptr, unique("before").toUtf8()), 0u);
}

TEST(X11Windows, ShownHiddenIconifiedAndRestored)
{
    const QByteArray title = unique("states").toUtf8();
    Probe probe(title);
    ASSERT_TRUE(eventually([&] { return seen(probe.id) == Seen::Normal; }));

    // wasShown is the visibility before the call, which ShowWindow returns; an iconified window
    // counts as shown.
    struct Step {
        int command;
        bool wasShown;
        Seen after;
    };
    // Each row starts from the state the one before it left, so the order matters. The third row
    // iconifies a normal window and the fourth restores it, returning true because iconic counts
    // as shown; the seventh iconifies a hidden window straight from withdrawn, returning false.
    const Step steps[] = {
        {SW_HIDE, true, Seen::Withdrawn},       {SW_RESTORE, false, Seen::Normal},
        {SW_MINIMIZE, true, Seen::Iconic},      {SW_RESTORE, true, Seen::Normal},
        {SW_SHOWMINIMIZED, true, Seen::Iconic}, {SW_HIDE, true, Seen::Withdrawn},
        {SW_MINIMIZE, false, Seen::Iconic},     {SW_SHOW, true, Seen::Normal},
        {SW_HIDE, true, Seen::Withdrawn},       {SW_SHOWNORMAL, false, Seen::Normal},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(ShowWindow(probe.id, s.command), BOOL(s.wasShown)) << s.command;
        EXPECT_TRUE(eventually([&] { return seen(probe.id) == s.after; })) << s.command;
        EXPECT_EQ(IsIconic(probe.id), BOOL(s.after == Seen::Iconic)) << s.command;
        // Found by title in every state.
        EXPECT_EQ(FindWindowA(nullptr, title), probe.id) << s.command;
    }
}

TEST(X11Windows, BroughtToTopAndActivated)
{
    Probe first(unique("first")), second(unique("second"));
    ASSERT_TRUE(eventually([&] { return managed(first.id) && managed(second.id); }));
    // Whichever window is active at first, the last two rounds need a real change, so a call that
    // does nothing cannot pass.
    for (HWND w : {first.id, second.id, first.id}) {
        EXPECT_TRUE(BringWindowToTop(w));
        EXPECT_TRUE(eventually([&] { return activeWindow() == w; })) << hex(w).toStdString();
    }
    // A withdrawn window stays withdrawn. The window manager works in order:
    // once it has iconified another window, it has seen all of this.
    ShowWindow(second.id, SW_HIDE);
    ASSERT_TRUE(eventually([&] { return seen(second.id) == Seen::Withdrawn; }));
    EXPECT_TRUE(BringWindowToTop(second.id));
    ShowWindow(first.id, SW_MINIMIZE);
    ASSERT_TRUE(eventually([&] { return IsIconic(first.id); }));
    EXPECT_EQ(seen(second.id), Seen::Withdrawn);
}

TEST(X11Windows, AVanishedWindowIsNoWindow)
{
    HWND gone = 0;
    {
        Probe probe(unique("vanishing"));
        gone = probe.id;
        // openbox loses track of a window that dies while it is taking it on,
        // and ignores the next window with the same id: let it finish first.
        ASSERT_TRUE(eventually([&] { return managed(gone); }));
    }
    ASSERT_TRUE(eventually([&] { return run("xwininfo", {"-id", hex(gone)}).isEmpty(); }));
    POINT p;
    // A window that is gone, the null handle, and a number that needs 33 bits while X window ids
    // fit in 32: cut down to 32 bits it would turn into 0xffffffff.
    for (HWND w : {gone, HWND(0), HWND(0x1ffffffff)}) {
        EXPECT_FALSE(SetWindowTextA(w, "x"));
        EXPECT_FALSE(ShowWindow(w, SW_RESTORE));
        EXPECT_FALSE(ShowWindow(w, SW_HIDE));
        EXPECT_FALSE(IsIconic(w));
        EXPECT_FALSE(BringWindowToTop(w));
        EXPECT_FALSE(setSkipTaskbar(w));
    }
    EXPECT_TRUE(GetCursorPos(&p)); // the connection still works
}

TEST(X11Windows, CursorPositionOnTheScreen)
{
    run("xdotool", {"mousemove", "321", "234"});
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 321);
    EXPECT_EQ(p.y, 234);
}

TEST(X11OwnWindows, FoundAmongOurOwnOnly)
{
    const QString title = unique("twins");
    Probe other(title);
    ASSERT_TRUE(eventually([&] { return managed(other.id); }));
    QRasterWindow own;
    own.setTitle(title);
    own.create();
    EXPECT_EQ(findOwnWindow(title.toUtf8()), HWND(own.winId()));
    EXPECT_EQ(FindWindowA(nullptr, title.toUtf8()), other.id); // managed ones come first
}

TEST(X11OwnWindows, KeptOffTheTaskbarOverHideAndShow)
{
    QWidget marked; // forms are widgets
    QRasterWindow plain;
    marked.setWindowTitle(unique("marked"));
    plain.setTitle(unique("plain"));
    marked.resize(200, 100);
    plain.resize(200, 100);
    keepOffTaskbar(&marked);
    plain.show();
    ASSERT_TRUE(eventually([&] { return managed(plain.winId()); }));
    // The counter-check: an ordinary window has no such mark, so finding it on the other one means
    // something.
    EXPECT_FALSE(prop(plain.winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_SKIP_TASKBAR"));

    const HWND id = marked.winId();
    // The window manager drops _NET_WM_STATE from a withdrawn window, so the mark has to be there
    // anew after each show; the second and third rounds would fail if keepOffTaskbar worked only
    // once.
    for (int round = 0; round < 3; ++round) {
        marked.show();
        ASSERT_TRUE(eventually([&] { return managed(id); })) << round;
        const QString state = prop(id, "_NET_WM_STATE");
        EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << round;
        EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_PAGER")) << round;
        marked.hide();
        ASSERT_TRUE(eventually([&] { return !managed(id); })) << round;
    }
}

using Message = std::tuple<UINT, WPARAM, LPARAM>;

// The tint2 panel's rectangle on the screen.
QRect panel()
{
    const QString info = run("xwininfo", {"-name", "tint2"});
    auto field = [&](const char *name) {
        // A field that is missing gives 0, so without tint2 the rectangle is empty and contains no
        // icon. The optional minus allows for a panel placed left of or above the screen's origin.
        const QRegularExpression re(QString(name) + ":\\s+(-?\\d+)");
        return re.match(info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

TEST(X11Tray, IconSitsInTheTrayAndReportsClicks)
{
    ASSERT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
    QtNotificationArea area;
    const ScopedInstall<NotificationArea> installed(&area);
    constexpr HWND window = 0x7e57;
    std::vector<Message> got;
    registerWindowProc(window, [&](UINT m, WPARAM w, LPARAM l) { got.emplace_back(m, w, l); });

    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    const QIcon icon(picture);
    NOTIFYICONDATAA data;
    data.hWnd = window;
    data.uID = 3;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_USER;
    data.hIcon = &icon;
    std::strcpy(data.szTip, "Voxaline");
    ASSERT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));

    // Docked inside tint2's panel.
    QSystemTrayIcon *tray = area.icon(window, 3);
    ASSERT_TRUE(eventually([&] { return panel().contains(tray->geometry()); }))
        << "icon at " << tray->geometry().x() << "," << tray->geometry().y();
    const QPoint centre = tray->geometry().center();
    run("xdotool", {"mousemove", QString::number(centre.x()), QString::number(centre.y())});

    auto clicks = [&](const QStringList &args, const std::vector<LPARAM> &mouse) {
        std::vector<Message> expected;
        for (LPARAM m : mouse)
            expected.emplace_back(WM_USER, 3, m);
        got.clear();
        run("xdotool", args);
        return eventually([&] { return got.size() >= expected.size(); }) && got == expected;
    };
    // Under load two clicks can come too far apart for a double-click: once more then.
    const QStringList twice{"click", "--repeat", "2", "--delay", "100", "1"};
    const std::vector<LPARAM> doubleClick{WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    EXPECT_TRUE(clicks(twice, doubleClick) || clicks(twice, doubleClick));
    // The middle button is not reported: only the right click after it arrives.
    EXPECT_TRUE(clicks({"click", "2", "click", "3"}, {WM_RBUTTONUP}));
    EXPECT_TRUE(clicks({"click", "1"}, {WM_LBUTTONUP}));
    // A right click soon after another is one more right click.
    EXPECT_TRUE(
        clicks({"click", "--repeat", "2", "--delay", "100", "3"}, {WM_RBUTTONUP, WM_RBUTTONUP}));

    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    unregisterWindowProc(window);
}

} // namespace
