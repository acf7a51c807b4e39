#include "app/WavFile.h"

#include "app/ToneChoice.h"
#include "framework/core/Exceptions.h"
#include "framework/layout/LayoutTree.h"
#include "framework/layout/Reader.h"
#include "sound/DialTones.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The keypad's clips by symbol, found as typing finds its keys: by the
// mnemonic in the captions of the twins ("&5").
QHash<char, QByteArray> readStoredClips()
{
    QHash<char, QByteArray> clips;
    QFile file(layoutResourcePath(QStringLiteral("TfrmMain")));
    if (!file.open(QIODevice::ReadOnly))
        return clips;
    LayoutNode root;
    try {
        root = layoutFromBinary(file.readAll());
    } catch (const Exception &) {
        return clips;
    }
    QList<const LayoutNode *> nodes{&root};
    while (!nodes.isEmpty()) {
        const LayoutNode *node = nodes.takeLast();
        for (const LayoutNode &child : node->children)
            nodes.append(&child);
        QByteArray caption;
        QByteArray sound;
        for (const LayoutProperty &property : node->properties) {
            if (property.name == "Caption")
                caption = property.value.bytes;
            else if (property.name == "Sound.Data")
                sound = property.value.bytes;
        }
        if (caption.size() == 2 && caption[0] == '&' && !sound.isEmpty())
            clips.insert(caption[1], sound);
    }
    return clips;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// All of data to fd; false with errno set when a write fails.
bool writeAll(int fd, const QByteArray &data)
{
    const char *at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        at += n;
        left -= n;
    }
    return true;
}

// A socket file is written as a client of whoever listens on it.
int connectTo(const QByteArray &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// What is not a regular file is written as it is: opened without creating
// or truncating anything.
int openInPlace(const QByteArray &path, const struct stat &status)
{
    if (S_ISSOCK(status.st_mode))
        return connectTo(path);
    return ::open(path.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// A temporary file in the target's folder, complete and on the disk before
// it takes the target's name: a reader sees the old file or the new one.
int replaceWhole(const QByteArray &target, const struct stat *existing, const QByteArray &data)
{
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder =
        slash < 0 ? QByteArray(".") : target.left(std::max<qsizetype>(slash, 1));
    QByteArray temporary = folder + "/.voxaline-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    mode_t mode = 0666;
    if (existing) {
        mode = existing->st_mode & 07777;
        // Its owner too, where that may be given (as root); else ours.
        [[maybe_unused]] const int owned = ::fchown(fd, existing->st_uid, existing->st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    int error = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error)
        ::unlink(temporary.constData());
    return error;
}

// errno of what went wrong, or 0.
int writeFile(const QByteArray &path, const QByteArray &data)
{
    if (path == "-")
        return writeAll(STDOUT_FILENO, data) ? 0 : errno;
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) {
        const int error = errno;
        struct stat link {};
        // A link to nothing (/dev/stdout when standard output is closed)
        // is not replaced by a file.
        if (error != ENOENT || ::lstat(path.constData(), &link) == 0)
            return error;
        return replaceWhole(path, nullptr, data);
    }
    struct stat out {};
    if (::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == status.st_dev &&
        out.st_ino == status.st_ino)
        return writeAll(STDOUT_FILENO, data) ? 0 : errno;
    if (S_ISREG(status.st_mode)) {
        // Through a link the file it names is replaced, and the link stays.
        char *real = ::realpath(path.constData(), nullptr);
        if (!real)
            return errno;
        const QByteArray target(real);
        std::free(real);
        return replaceWhole(target, &status, data);
    }
    const int fd = openInPlace(path, status);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, data) ? 0 : errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    return error;
}

} // namespace

QByteArray storedKeyClip(char symbol)
{
    static const QHash<char, QByteArray> clips = readStoredClips();
    return clips.value(symbol);
}

QString writeDialWav(const QByteArray &path, const QList<DialStep> &steps,
                     const ToneSettings &settings)
{
    const DialTones tones = dialTonesImage(
        steps, [&](char symbol) { return toneClip(symbol, settings); },
        std::chrono::milliseconds(settings.pauseMs));
    if (!tones.ok())
        return tones.error;
    const int error = writeFile(path, tones.image);
    if (!error)
        return {};
    if (path == "-")
        return QStringLiteral("Cannot write to standard output: %1").arg(systemError(error));
    return QStringLiteral("Cannot write %1: %2").arg(QFile::decodeName(path), systemError(error));
}
