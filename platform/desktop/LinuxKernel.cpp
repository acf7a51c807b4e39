#include "platform/desktop/LinuxKernel.h"

#include "platform/desktop/WinBase.h"

#include <QCryptographicHash>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

DWORD errorOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ELOOP:
        return ERROR_ACCESS_DENIED;
    case ENOENT:
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    default:
        return ERROR_GEN_FAILURE;
    }
}

// A folder that only this user can write to: ours, a folder, and closed to
// group and others (exactly 0700 when exactMode).
bool isPrivate(int fd, bool exactMode)
{
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    return exactMode ? (st.st_mode & 07777) == 0700 : (st.st_mode & 022) == 0;
}

int openRuntimeFolder()
{
    const char *dir = std::getenv("XDG_RUNTIME_DIR");
    if (!dir || dir[0] != '/')
        return -1;
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && !isPrivate(fd, false)) {
        close(fd);
        return -1;
    }
    return fd;
}

// Our own folder in the shared temporary folder. Another user may have put
// something there first: it is refused, never used or changed.
int openPrivateFolder(DWORD &error)
{
    const char *tmp = std::getenv("TMPDIR");
    const std::string path =
        std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/voxaline-" + std::to_string(geteuid());
    const bool created = mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) {
        error = errorOf(errno);
        return -1;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A symlink or a file in its place is refused like a foreign folder.
        error = errno == ELOOP || errno == ENOTDIR ? ERROR_ACCESS_DENIED : errorOf(errno);
        return -1;
    }
    if (created && isPrivate(fd, false))
        fchmod(fd, 0700); // the umask may have taken bits away
    if (!isPrivate(fd, true)) {
        close(fd);
        error = ERROR_ACCESS_DENIED;
        return -1;
    }
    return fd;
}

} // namespace

LinuxKernel::~LinuxKernel()
{
    for (const auto &[handle, fd] : m_handles)
        if (fd >= 0)
            close(fd);
}

std::optional<std::string> LinuxKernel::moduleFileName()
{
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0)
            return std::nullopt;
        if (std::size_t(n) < path.size()) {
            path.resize(std::size_t(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    // A program file replaced while it runs is reported with this suffix.
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0 &&
        access(path.c_str(), F_OK) != 0)
        path.resize(path.size() - deleted.size());
    return path;
}

std::string LinuxKernel::lockFileName(const std::string &name)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : name) {
        const auto ch = static_cast<unsigned char>(c);
        if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
            ch == '-' || ch == '_') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[ch >> 4];
            encoded += hex[ch & 15];
        }
    }
    // File names have at most 255 bytes. '~' never comes out of the encoding
    // above, so a shortened name cannot equal a short one.
    if (encoded.size() > 160) {
        encoded.resize(120);
        encoded += '~';
        encoded +=
            QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256)
                .toHex()
                .toStdString();
    }
    return "voxaline-mutex-" + encoded;
}

int LinuxKernel::openLockFolder(DWORD &error)
{
    const int dir = openRuntimeFolder();
    return dir >= 0 ? dir : openPrivateFolder(error);
}

Kernel::MutexResult LinuxKernel::createMutex(const char *name)
{
    if (!name || !*name)
        return {newHandle(-1), ERROR_SUCCESS};

    DWORD error = ERROR_SUCCESS;
    const int dir = openLockFolder(error);
    if (dir < 0)
        return {nullptr, error};
    const int fd = openat(dir, lockFileName(name).c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    const int openError = errno;
    close(dir);
    if (fd < 0)
        return {nullptr, errorOf(openError)};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return {nullptr, ERROR_ACCESS_DENIED};
    }

    // The one atomic step: of all processes that try at once, one gets the lock.
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return {newHandle(fd), ERROR_SUCCESS};
    const int lockError = errno;
    close(fd);
    if (lockError == EWOULDBLOCK)
        return {newHandle(-1), ERROR_ALREADY_EXISTS};
    return {nullptr, errorOf(lockError)};
}

bool LinuxKernel::closeHandle(HANDLE handle)
{
    int fd = -1;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_handles.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == m_handles.end())
            return false;
        fd = it->second;
        m_handles.erase(it);
    }
    if (fd >= 0)
        close(fd);
    return true;
}

HANDLE LinuxKernel::newHandle(int fd)
{
    std::lock_guard guard(m_lock);
    const std::uintptr_t id = m_nextHandle++;
    m_handles.emplace(id, fd);
    return reinterpret_cast<HANDLE>(id);
}
