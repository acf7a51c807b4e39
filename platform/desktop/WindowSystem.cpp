#include "platform/desktop/WindowSystem.h"

#include "platform/desktop/X11WindowSystem.h"

#include <atomic>

namespace {
std::atomic<WindowSystem *> installed{nullptr};
} // namespace

WindowSystem::~WindowSystem() = default;

WindowSystem &WindowSystem::current()
{
    if (WindowSystem *system = installed.load())
        return *system;
    static X11WindowSystem x11;
    return x11;
}

WindowSystem *WindowSystem::install(WindowSystem *system)
{
    return installed.exchange(system);
}
