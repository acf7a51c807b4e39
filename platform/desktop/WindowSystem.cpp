/*
 * Supplies one X11 window system, built on first use, as fallback.
 */
#include "platform/desktop/WindowSystem.h"

#include "platform/desktop/X11WindowSystem.h"

WindowSystem::~WindowSystem() = default;

template <> WindowSystem &ServiceSlot<WindowSystem>::fallback()
{
    static X11WindowSystem x11;
    return x11;
}
