/*
 * Acts out window calls on a plain list that tests can fill and inspect. The calls that stand in
 * for the system log themselves first and look the window up afterwards, so onCall can add, change
 * or remove windows and the same call sees the result. Ids are resolved by a linear search, and an
 * unknown id yields false.
 */
#include "platform/desktop/testing/FakeWindowSystem.h"

#include "platform/desktop/WinUser.h"

#include <algorithm>

namespace {
std::string show(const char *text)
{
    return text ? text : "null";
}
} // namespace

void FakeWindowSystem::log(std::string call)
{
    calls.push_back(std::move(call));
    if (onCall)
        onCall(calls.back());
}

HWND FakeWindowSystem::add(Window window)
{
    // Takes one more than the highest id in use: with windows 2 and 5 the new one becomes 6, and
    // the first in an empty list becomes 1. An id given by the caller is kept without a check for
    // duplicates.
    if (window.id == 0) {
        window.id = 1;
        for (const Window &w : windows)
            window.id = std::max(window.id, w.id + 1);
    }
    windows.push_back(window);
    return window.id;
}

FakeWindowSystem::Window *FakeWindowSystem::window(HWND id)
{
    // The pointer leads into the vector, so adding or removing windows can invalidate it.
    const auto it =
        std::find_if(windows.begin(), windows.end(), [id](const Window &w) { return w.id == id; });
    return it == windows.end() ? nullptr : &*it;
}

HWND FakeWindowSystem::find(const char *title, bool ownOnly) const
{
    // A null title matches any window; otherwise the whole title must match, case included. The
    // earliest added match wins.
    for (const Window &w : windows)
        if ((!ownOnly || w.own) && (!title || w.title == title))
            return w.id;
    return 0;
}

HWND FakeWindowSystem::findWindow(const char *title)
{
    log("FindWindowA(" + show(title) + ")");
    return find(title, false);
}

HWND FakeWindowSystem::findOwnWindow(const char *title)
{
    log("findOwnWindow(" + show(title) + ")");
    return find(title, true);
}

bool FakeWindowSystem::setWindowText(HWND id, const char *text)
{
    log("SetWindowTextA(" + std::to_string(id) + "," + show(text) + ")");
    Window *w = window(id);
    if (w)
        w->title = text ? text : "";
    return w;
}

bool FakeWindowSystem::showWindow(HWND id, int command)
{
    log("ShowWindow(" + std::to_string(id) + "," + std::to_string(command) + ")");
    Window *w = window(id);
    if (!w)
        return false;
    // As with ShowWindow, the result tells whether the window was visible before, not whether the
    // command worked; an iconic window counts as visible.
    const bool wasShown = w->state != State::Withdrawn;
    switch (command) {
    case SW_HIDE:
        w->state = State::Withdrawn;
        break;
    case SW_SHOWNORMAL:
    case SW_SHOW:
    case SW_RESTORE:
        w->state = State::Normal;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        w->state = State::Iconic;
        break;
    default:
        // An unlisted command leaves the state as it was.
        return false;
    }
    return wasShown;
}

bool FakeWindowSystem::isIconic(HWND id)
{
    log("IsIconic(" + std::to_string(id) + ")");
    const Window *w = window(id);
    return w && w->state == State::Iconic;
}

bool FakeWindowSystem::bringWindowToTop(HWND id)
{
    log("BringWindowToTop(" + std::to_string(id) + ")");
    if (!window(id))
        return false;
    topWindow = id;
    return true;
}

std::optional<POINT> FakeWindowSystem::cursorPos()
{
    log("GetCursorPos");
    return cursor;
}

bool FakeWindowSystem::setSkipTaskbar(HWND id)
{
    log("setSkipTaskbar(" + std::to_string(id) + ")");
    Window *w = window(id);
    if (w)
        w->skipTaskbar = true;
    return w;
}
