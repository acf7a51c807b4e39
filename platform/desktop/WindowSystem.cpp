/*
 * Supplies the base answers on window frames, nothing or false, and the X11 instance, built on
 * first use, that serves by default.
 */
#include "platform/desktop/WindowSystem.h"

#include "platform/desktop/X11WindowSystem.h"

WindowSystem::~WindowSystem() = default;

std::optional<QMargins> WindowSystem::frameExtents(HWND)
{
    return std::nullopt;
}

bool WindowSystem::requestFrameExtents(HWND)
{
    return false;
}

bool WindowSystem::isFrameExtentsChange(const QByteArray &, const void *)
{
    return false;
}

template <> WindowSystem &ServiceSlot<WindowSystem>::fallback()
{
    static X11WindowSystem x11;
    return x11;
}
