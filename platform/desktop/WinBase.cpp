/*
 * Windows-style kernel calls that forward to the current Kernel and turn its results into return
 * values and a last error kept per thread.
 */
#include "platform/desktop/WinBase.h"

#include "platform/desktop/Kernel.h"
#include "platform/desktop/LinuxKernel.h"

#include <algorithm>
#include <cstring>

namespace {
thread_local DWORD lastError = ERROR_SUCCESS;
} // namespace

Kernel::~Kernel() = default;

template <> Kernel &ServiceSlot<Kernel>::fallback()
{
    static LinuxKernel system;
    return system;
}

DWORD GetLastError()
{
    return lastError;
}

void SetLastError(DWORD error)
{
    lastError = error;
}

DWORD GetModuleFileNameA(HMODULE module, char *buffer, DWORD size)
{
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!buffer && size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto path = Kernel::current().moduleFileName();
    if (!path) {
        SetLastError(ERROR_GEN_FAILURE);
        return 0;
    }
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // One byte is kept for the NUL: a path of 10 characters with size 8 copies 7, ends at
    // buffer[7] and reports ERROR_INSUFFICIENT_BUFFER; with size 11 all 10 fit.
    const auto copied = DWORD(std::min<std::size_t>(path->size(), size - 1));
    std::memcpy(buffer, path->data(), copied);
    buffer[copied] = '\0';
    SetLastError(copied < path->size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return copied;
}

HANDLE CreateMutexA(void *, BOOL, const char *name)
{
    const auto result = Kernel::current().createMutex(name);
    // Set even when a handle is returned: ERROR_ALREADY_EXISTS then tells an opened mutex from a
    // created one.
    SetLastError(result.error);
    return result.handle;
}

BOOL CloseHandle(HANDLE handle)
{
    if (Kernel::current().closeHandle(handle))
        return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}
