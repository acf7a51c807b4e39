#pragma once

#include "platform/desktop/WindowSystem.h"

#include <functional>
#include <string>
#include <vector>

// A desktop of made-up windows, installed as the window system while it
// lives. Calls are logged by the name of the function that made them, e.g.
// "FindWindowA(Voxaline)", "ShowWindow(2,0)", "SetWindowTextA(2,Already Loaded)".
class FakeWindowSystem final : public WindowSystem {
public:
    enum class State { Withdrawn, Normal, Iconic };
    struct Window {
        HWND id = 0; // 0: the next free number
        std::string title;
        State state = State::Normal;
        bool own = false; // belongs to this process
        bool skipTaskbar = false;
    };

    // Adds a window after the others (searches go in this order).
    HWND add(Window window);
    // The window with that id, or null.
    Window *window(HWND id);

    HWND findWindow(const char *title) override;
    HWND findOwnWindow(const char *title) override;
    bool setWindowText(HWND window, const char *text) override;
    bool showWindow(HWND window, int command) override;
    bool isIconic(HWND window) override;
    bool bringWindowToTop(HWND window) override;
    std::optional<POINT> cursorPos() override;
    bool setSkipTaskbar(HWND window) override;

    std::vector<Window> windows;
    HWND topWindow = 0; // the last one brought to the top
    std::optional<POINT> cursor = POINT{};
    std::vector<std::string> calls;
    // Told of each call as it is logged.
    std::function<void(const std::string &call)> onCall;

private:
    HWND find(const char *title, bool ownOnly) const;
    void log(std::string call);
    ScopedInstall<WindowSystem> m_installed{this};
};
