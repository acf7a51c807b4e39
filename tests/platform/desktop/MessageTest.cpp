/*
 * Checks how posted messages travel through Qt's event loop to a registered window procedure, what
 * the window calls answer without a display, and that the fakes replace the real platform only
 * while they live. Delivery happens inside processEvents(), so the tests post first, then run the
 * loop, then look at what arrived. They need a running QCoreApplication.
 */
#include "platform/desktop/ShellAPI.h"
#include "platform/desktop/WinBase.h"
#include "platform/desktop/WinUser.h"
#include "platform/desktop/testing/FakeKernel.h"
#include "platform/desktop/testing/FakeNotificationArea.h"
#include "platform/desktop/testing/FakeWindowSystem.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using Message = std::tuple<UINT, WPARAM, LPARAM>;

// Records what reaches a window, and on which thread.
struct Recorder {
    // The callback captures this, so the recorder must stay where it is until its destructor
    // unregisters the window.
    explicit Recorder(HWND w) : window(w)
    {
        registerWindowProc(window, [this](UINT m, WPARAM wp, LPARAM lp) {
            got.emplace_back(m, wp, lp);
            // Once false it stays false, so one delivery on a wrong thread is enough to fail the
            // test.
            onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
        });
    }
    ~Recorder() { unregisterWindowProc(window); }
    HWND window;
    std::vector<Message> got;
    bool onMainThread = true;
};

TEST(MessageRoute, PostedMessagesArriveLaterInOrder)
{
    Recorder r(42);
    EXPECT_TRUE(PostMessageA(42, WM_USER, 7, WM_LBUTTONUP));
    EXPECT_TRUE(PostMessageA(42, WM_USER, 7, WM_LBUTTONDBLCLK));
    // Joined at once, so this message is certain to be posted third and the expected order is
    // fixed.
    std::thread([] { PostMessageA(42, WM_USER + 1, 8, -1); }).join();
    EXPECT_TRUE(r.got.empty());

    QCoreApplication::processEvents();
    EXPECT_EQ(r.got, (std::vector<Message>{{WM_USER, 7, WM_LBUTTONUP},
                                           {WM_USER, 7, WM_LBUTTONDBLCLK},
                                           {WM_USER + 1, 8, -1}}));
    EXPECT_TRUE(r.onMainThread);
}

TEST(MessageRoute, AWindowWithoutHandlerGetsNothing)
{
    EXPECT_FALSE(PostMessageA(43, WM_USER, 0, 0));

    int calls = 0;
    registerWindowProc(44, [&](UINT, WPARAM, LPARAM) { ++calls; });
    // Accepted because a handler exists at the time of posting; that is no promise of delivery.
    EXPECT_TRUE(PostMessageA(44, WM_USER, 0, 0));
    unregisterWindowProc(44); // gone before delivery
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
}

// Unit tests run on Qt's offscreen platform: no X server to talk to.
TEST(WindowsWithoutDisplay, EveryCallAnswersNothing)
{
    // Nonzero to begin with, so the zeros below show that a failing GetCursorPos still writes the
    // point.
    POINT p{5, 5};
    EXPECT_EQ(FindWindowA(nullptr, "desktop_platform_tests"), 0u);
    EXPECT_EQ(FindWindowA(nullptr, nullptr), 0u);
    EXPECT_EQ(findOwnWindow(nullptr), 0u);
    EXPECT_FALSE(SetWindowTextA(1, "x"));
    EXPECT_FALSE(ShowWindow(1, SW_RESTORE));
    EXPECT_FALSE(IsIconic(1));
    EXPECT_FALSE(BringWindowToTop(1));
    EXPECT_FALSE(setSkipTaskbar(1));
    EXPECT_FALSE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    NOTIFYICONDATAA data;
    data.hWnd = 1;
    // With no tray the icon is kept, waiting for one, and shown by none.
    EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
    EXPECT_FALSE(Shell_IconInTray(data.hWnd, data.uID));
    EXPECT_TRUE(Shell_NotifyIconA(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIconA(NIM_DELETE, &data));
}

TEST(Doubles, AreInstalledWhileTheyLive)
{
    {
        FakeWindowSystem windows;
        const HWND app = windows.add({.title = "Voxaline"});
        FakeNotificationArea tray;
        FakeKernel kernel;
        // Makes the name behave as if another process held it, hence ERROR_ALREADY_EXISTS on the
        // first creation below.
        kernel.heldElsewhere = {"voxaline"};

        EXPECT_EQ(FindWindowA(nullptr, "Voxaline"), app);
        EXPECT_TRUE(ShowWindow(app, SW_HIDE));
        NOTIFYICONDATAA data;
        EXPECT_TRUE(Shell_NotifyIconA(NIM_ADD, &data));
        HANDLE h = CreateMutexA(nullptr, TRUE, "voxaline");
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
        EXPECT_TRUE(CloseHandle(h));

        // The fake numbers its first window 1, and SW_HIDE is 0.
        EXPECT_EQ(windows.calls,
                  (std::vector<std::string>{"FindWindowA(Voxaline)", "ShowWindow(1,0)"}));
        EXPECT_EQ(tray.calls.size(), 1u);
        EXPECT_EQ(kernel.calls,
                  (std::vector<std::string>{"CreateMutexA(voxaline)", "CloseHandle(1)"}));
    }
    // The fakes are gone, so the call reaches the real platform again, which finds nothing without
    // a display.
    EXPECT_EQ(FindWindowA(nullptr, "Voxaline"), 0u);
}

} // namespace
