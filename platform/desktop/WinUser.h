#pragma once

#include "platform/desktop/WinDef.h"

#include <QMargins>

#include <functional>
#include <optional>

class QByteArray;
class QWidget;
class QWindow;

// Window services: windows of any process found by title, retitled, shown,
// hidden and raised, the cursor position, and window messages routed to
// handlers on the user-interface thread. Without a display (no X server, or
// Qt on another platform such as "offscreen") every call returns 0 or FALSE.

inline constexpr int SW_HIDE = 0;          // withdraw: no longer shown, nor on any taskbar
inline constexpr int SW_SHOWNORMAL = 1;    // map, de-iconify and activate
inline constexpr int SW_SHOWMINIMIZED = 2; // iconify (mapping it first when withdrawn)
inline constexpr int SW_SHOW = 5;          // map, de-iconify and activate
inline constexpr int SW_MINIMIZE = 6;      // iconify (mapping it first when withdrawn)
inline constexpr int SW_RESTORE = 9;       // map, de-iconify and activate

inline constexpr UINT WM_USER = 1024;
inline constexpr UINT WM_LBUTTONUP = 514;
inline constexpr UINT WM_LBUTTONDBLCLK = 515;
inline constexpr UINT WM_RBUTTONUP = 517;

// --- Messages. A window is only a number here: any HWND may get a handler.

using WindowProc = std::function<void(UINT message, WPARAM wParam, LPARAM lParam)>;

// Routes messages posted to window to proc, replacing an earlier handler.
void registerWindowProc(HWND window, WindowProc proc);
void unregisterWindowProc(HWND window);

// Queues a message for window; it is delivered later, in posting order, on
// the thread of the application object through its event loop. Returns FALSE
// when the window has no handler or there is no application object. A message
// whose window loses its handler before delivery is dropped. Any thread.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// --- Windows by title. Titles are compared as UTF-8 bytes, exactly.

// The first top-level client window, of any process and shown or not, whose
// title is windowName: managed windows in the window manager's order first,
// then the other children of the root window in stacking order (hidden and
// unmanaged windows; inside window manager frames only client windows; not
// a toolkit's hidden client leader, which Qt names after the application).
// A window without a title has the title "". A null windowName matches any
// window. 0 when there is none. className is not used.
HWND FindWindowA(const char *className, const char *windowName);
// The same search, restricted to this process's own top-level Qt windows.
HWND findOwnWindow(const char *windowName);

// Sets the title the window manager and pagers show (_NET_WM_NAME, WM_NAME).
BOOL SetWindowTextA(HWND window, const char *text);
// Applies one of the SW_ commands. Returns whether the window was shown
// (mapped or iconified) before; 0 for a bad window or an unknown command.
BOOL ShowWindow(HWND window, int command);
// Whether the window is iconified (WM_STATE Iconic or _NET_WM_STATE_HIDDEN).
BOOL IsIconic(HWND window);
// Raises the window and asks the window manager to activate it. A withdrawn
// window stays withdrawn.
BOOL BringWindowToTop(HWND window);
// The pointer position in screen coordinates; {0, 0} and FALSE without one.
BOOL GetCursorPos(POINT *point);

// --- The window manager's frame: its width on each side of a window, in the
// server's pixels, as the window manager last told it (none while it has not).
std::optional<QMargins> frameExtents(HWND window);
// Asks the window manager to tell the frame a window will get before it is
// first shown; frameExtents gives the answer once it has come.
BOOL requestFrameExtents(HWND window);
// Whether a native event Qt passed to a window tells it of a new frame.
BOOL isFrameExtentsChange(const QByteArray &eventType, const void *message);

// --- Keeping our own windows off the taskbar. A window manager drops a
// withdrawn window's _NET_WM_STATE, so the mark has to be set before every
// show: keepOffTaskbar does that for the window's life.

// Marks window skip-taskbar and skip-pager: written into its _NET_WM_STATE
// while it is withdrawn (Qt keeps what it finds there when it maps the
// window), asked of the window manager while it is managed.
BOOL setSkipTaskbar(HWND window);
// Marks the window now and again before each time it is shown.
void keepOffTaskbar(QWindow *window);
// The same for a top-level widget; creates its native window if need be.
void keepOffTaskbar(QWidget *widget);
