#pragma once

#include "platform/ServiceSlot.h"
#include "platform/desktop/WinDef.h"

#include <QByteArray>
#include <QMargins>

#include <optional>
#include <string>

// The windowing system behind the window functions of WinUser.h. One is
// installed at a time: the X11 one by default, a double in tests. Called on
// the user-interface thread.
class WindowSystem : public ServiceSlot<WindowSystem> {
public:
    WindowSystem() = default;
    WindowSystem(const WindowSystem &) = delete;
    WindowSystem &operator=(const WindowSystem &) = delete;
    virtual ~WindowSystem();

    // The first top-level window titled title (any title when null), in the
    // order FindWindowA describes.
    virtual HWND findWindow(const char *title) = 0;
    // The same among this process's own top-level windows.
    virtual HWND findOwnWindow(const char *title) = 0;
    virtual bool setWindowText(HWND window, const char *text) = 0;
    // Returns whether the window was shown before; false for a bad window.
    virtual bool showWindow(HWND window, int command) = 0;
    virtual bool isIconic(HWND window) = 0;
    virtual bool bringWindowToTop(HWND window) = 0;
    virtual std::optional<POINT> cursorPos() = 0;
    virtual bool setSkipTaskbar(HWND window) = 0;
    // The window manager's frame around the window, in the server's pixels,
    // as it last told it; none without a window manager that tells.
    virtual std::optional<QMargins> frameExtents(HWND window);
    // Asks the window manager to tell the frame a window not yet shown will get.
    virtual bool requestFrameExtents(HWND window);
    // Whether a native event that Qt passed on tells of a new frame.
    virtual bool isFrameExtentsChange(const QByteArray &eventType, const void *message);
};

template <> WindowSystem &ServiceSlot<WindowSystem>::fallback();
