#pragma once

#include "platform/MMSystem.h" // BOOL, UINT

#include <cstdint>

class QIcon;

// The basic types of the desktop services, as their callers name them.
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr BOOL FALSE = 0;
inline constexpr BOOL TRUE = 1;

// A window: an X11 window id (under Qt's xcb platform, what QWindow::winId()
// returns). 0 is no window.
using HWND = std::uintptr_t;
// A kernel object (a named mutex); nullptr is none.
using HANDLE = void *;
// A loaded module; only nullptr, the program itself, is known.
using HMODULE = void *;
// An icon for the notification area. The icon is copied when it is handed
// over, so the caller may drop it afterwards.
using HICON = const QIcon *;

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
