#pragma once

#include "platform/desktop/WindowSystem.h"

#include <memory>
#include <mutex>
#include <unordered_set>

// Windows of any process through the X server (xcb). Under a Qt GUI
// application it uses Qt's own connection when Qt runs on xcb and nothing
// otherwise; without one it opens its own connection to $DISPLAY. Every
// call ends with a round trip, so the server has applied a change before
// the call returns; errors (a vanished window) become false or 0.
class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem();
    ~X11WindowSystem() override;

    HWND findWindow(const char *title) override;
    // Own windows are the native windows of Qt's top-level windows.
    HWND findOwnWindow(const char *title) override;
    bool setWindowText(HWND window, const char *text) override;
    bool showWindow(HWND window, int command) override;
    bool isIconic(HWND window) override;
    bool bringWindowToTop(HWND window) override;
    std::optional<POINT> cursorPos() override;
    bool setSkipTaskbar(HWND window) override;
    std::optional<QMargins> frameExtents(HWND window) override;
    bool requestFrameExtents(HWND window) override;
    bool isFrameExtentsChange(const QByteArray &eventType, const void *message) override;

private:
    struct Server;
    HWND find(const char *title, const std::unordered_set<HWND> *among);
    // The server to talk to now, or null; m_lock must be held.
    Server *server();
    // act(server, window id) with m_lock held; false without a server or
    // for a handle that is no X window.
    template <class Act> bool onWindow(HWND window, Act act);
    // The same with what the server says of the window, act(server, id,
    // state); false also when it has no such window.
    template <class Act> bool onWindowState(HWND window, Act act);

    std::mutex m_lock;
    std::unique_ptr<Server> m_server;
};
