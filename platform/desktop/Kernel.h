#pragma once

#include "platform/ServiceSlot.h"
#include "platform/desktop/WinDef.h"

#include <optional>
#include <string>

// The kernel services behind WinBase.h. One is installed at a time: the
// Linux one by default, a double in tests. Any thread.
class Kernel : public ServiceSlot<Kernel> {
public:
    Kernel() = default;
    Kernel(const Kernel &) = delete;
    Kernel &operator=(const Kernel &) = delete;
    virtual ~Kernel();

    // The full path of the running program, or nothing.
    virtual std::optional<std::string> moduleFileName() = 0;

    struct MutexResult {
        HANDLE handle = nullptr;
        DWORD error = 0; // ERROR_ALREADY_EXISTS, or why handle is null
    };
    // A handle to the named mutex (null name: an unnamed one), see CreateMutexA.
    virtual MutexResult createMutex(const char *name) = 0;
    virtual bool closeHandle(HANDLE handle) = 0;
};

template <> Kernel &ServiceSlot<Kernel>::fallback();
