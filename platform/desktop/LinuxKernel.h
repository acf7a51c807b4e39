#pragma once

#include "platform/desktop/Kernel.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

// Kernel services on Linux. A named mutex is a lock file held with flock(),
// which the system lets go of when the process ends, even by a crash. The
// files live in $XDG_RUNTIME_DIR, or when that is unset or not ours, in a
// folder "voxaline-<uid>" under $TMPDIR (or /tmp) that must be a real
// folder of ours with mode 0700; anything else there is refused. Lock files
// are never removed: removing one would let a later copy lock a new file
// while an earlier copy still holds the old one.
class LinuxKernel final : public Kernel {
public:
    LinuxKernel() = default;
    ~LinuxKernel() override;

    std::optional<std::string> moduleFileName() override;
    MutexResult createMutex(const char *name) override;
    bool closeHandle(HANDLE handle) override;

    // The lock file's name for a mutex name: letters, digits, '-' and '_'
    // stay, every other byte becomes %XX, so that no name reaches outside
    // the folder; a long name is cut and completed by its hash.
    static std::string lockFileName(const std::string &name);
    // The folder the lock files live in, opened (O_DIRECTORY), or -1 with
    // error set: the per-user channel's socket lives there too.
    static int openLockFolder(DWORD &error);

private:
    HANDLE newHandle(int fd);

    std::mutex m_lock;
    std::unordered_map<std::uintptr_t, int> m_handles; // handle -> lock file, or -1
    std::uintptr_t m_nextHandle = 1;
};
