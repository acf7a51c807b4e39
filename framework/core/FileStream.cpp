/*
 * Implements the stream interface directly over a POSIX file descriptor, without buffering. The
 * constructor either opens the descriptor or throws, so the other methods can count on having one.
 * Read and Write share one loop that repeats partial transfers and reports the bytes moved.
 */
#include "framework/core/FileStream.h"
#include "framework/core/Exceptions.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

TFileStream::TFileStream(const QString &fileName, unsigned mode) : m_fileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // Compared whole and first: the low two bits of fmCreate are 0, so the mask below would take
    // it for fmOpenRead.
    if (mode == fmCreate) {
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_fd < 0)
            throw EFCreateError(formatMessage(Msg::FCreateError, {fileName}));
        return;
    }
    int flags = O_RDONLY;
    if ((mode & 3) == fmOpenWrite)
        flags = O_WRONLY;
    else if ((mode & 3) == fmOpenReadWrite)
        flags = O_RDWR;
    // An empty name fails here without a system call and gets the same EFOpenError as a failed
    // open.
    m_fd = path.isEmpty() ? -1 : ::open(path.constData(), flags | O_CLOEXEC);
    if (m_fd < 0)
        throw EFOpenError(formatMessage(Msg::FOpenError, {fileName}));
}

TFileStream::~TFileStream()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

namespace {

// Moves count bytes in as many calls of transfer(done, left) as it takes,
// a call cut short by a signal made again; stops at the end of the file or
// at an error. Returns how many bytes moved.
template <class Transfer> int64_t transferAll(int64_t count, Transfer transfer)
{
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = transfer(done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the end of the file and a negative value an error. Either way the bytes
        // already moved are reported, so a caller asking for 100 with 60 left gets 60, not -1.
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

} // namespace

int64_t TFileStream::Read(void *buffer, int64_t count)
{
    return transferAll(count, [&](int64_t done, size_t left) {
        return ::read(m_fd, static_cast<char *>(buffer) + done, left);
    });
}

int64_t TFileStream::Write(const void *buffer, int64_t count)
{
    return transferAll(count, [&](int64_t done, size_t left) {
        return ::write(m_fd, static_cast<const char *>(buffer) + done, left);
    });
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<int64_t>(r);
}

void TFileStream::SetSize(int64_t newSize)
{
    // The file position stays where it is, even when the file becomes shorter than that.
    if (::ftruncate(m_fd, static_cast<off_t>(newSize)) != 0)
        throw EStreamError(QString::fromLatin1(Msg::WriteError));
}
