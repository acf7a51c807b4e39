#pragma once

#include "platform/desktop/Kernel.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

// Kernel services with a made-up program path and mutexes that live in this
// object, installed while it lives. heldElsewhere plays the mutexes of
// other running processes. Calls are logged as "CreateMutexA(name)" and
// "CloseHandle(n)".
class FakeKernel final : public Kernel {
public:
    std::optional<std::string> moduleFileName() override;
    MutexResult createMutex(const char *name) override;
    bool closeHandle(HANDLE handle) override;

    // Whether an open handle of ours holds the named mutex.
    bool holds(const std::string &name) const;

    std::optional<std::string> modulePath = std::string("/usr/bin/voxaline");
    std::set<std::string> heldElsewhere;
    std::optional<DWORD> failWith; // CreateMutexA fails with this error
    std::vector<std::string> calls;
    // Told of each call as it is logged.
    std::function<void(const std::string &call)> onCall;

private:
    void log(std::string call);

    std::map<std::uintptr_t, std::string> m_handles; // handle -> the name it holds, or ""
    std::uintptr_t m_next = 1;
    ScopedInstall<Kernel> m_installed{this};
};
