/*
 * Plays the kernel from a map of numbered handles to mutex names. Each mutex call is logged before
 * it acts, so onCall can still change the outcome.
 */
#include "platform/desktop/testing/FakeKernel.h"

#include "platform/desktop/WinBase.h"

void FakeKernel::log(std::string call)
{
    calls.push_back(std::move(call));
    if (onCall)
        onCall(calls.back());
}

std::optional<std::string> FakeKernel::moduleFileName()
{
    return modulePath;
}

bool FakeKernel::holds(const std::string &name) const
{
    for (const auto &[handle, held] : m_handles)
        if (!name.empty() && held == name)
            return true;
    return false;
}

Kernel::MutexResult FakeKernel::createMutex(const char *name)
{
    const std::string n = name ? name : "";
    log("CreateMutexA(" + n + ")");
    if (failWith)
        return {nullptr, *failWith};
    // A second handle to a held name stores no name: creating "A" twice gives 1 with
    // ERROR_SUCCESS, then 2 with ERROR_ALREADY_EXISTS.
    const bool exists = !n.empty() && (heldElsewhere.count(n) || holds(n));
    const std::uintptr_t id = m_next++;
    m_handles[id] = exists ? std::string() : n;
    return {reinterpret_cast<HANDLE>(id), exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS};
}

bool FakeKernel::closeHandle(HANDLE handle)
{
    const auto id = reinterpret_cast<std::uintptr_t>(handle);
    log("CloseHandle(" + std::to_string(id) + ")");
    return m_handles.erase(id) > 0;
}
