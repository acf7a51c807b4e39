#include "platform/desktop/testing/FakeKernel.h"

#include "platform/desktop/WinBase.h"

FakeKernel::FakeKernel() : m_previous(Kernel::install(this)) {}

FakeKernel::~FakeKernel()
{
    Kernel::install(m_previous);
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
    calls.push_back("CreateMutexA(" + n + ")");
    if (failWith)
        return {nullptr, *failWith};
    const bool exists = !n.empty() && (heldElsewhere.count(n) || holds(n));
    const std::uintptr_t id = m_next++;
    m_handles[id] = exists ? std::string() : n;
    return {reinterpret_cast<HANDLE>(id), exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS};
}

bool FakeKernel::closeHandle(HANDLE handle)
{
    const auto id = reinterpret_cast<std::uintptr_t>(handle);
    calls.push_back("CloseHandle(" + std::to_string(id) + ")");
    return m_handles.erase(id) > 0;
}
