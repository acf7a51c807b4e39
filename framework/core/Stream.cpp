/*
 * Builds the shared stream operations on the virtual Read, Write and Seek, turning short transfers
 * into exceptions.
 */
#include "framework/core/Stream.h"
#include "framework/core/Exceptions.h"

#include <algorithm>
#include <array>

TStream::~TStream() = default;

int64_t TStream::Size()
{
    // Measured by seeking to the end and back, which needs a stream that can seek.
    const int64_t pos = Seek(0, TSeekOrigin::soCurrent);
    const int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(pos, TSeekOrigin::soBeginning);
    return end;
}

void TStream::SetSize(int64_t)
{
    throw EStreamError(QString::fromLatin1(Msg::WriteError));
}

void TStream::ReadBuffer(void *buffer, int64_t count)
{
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(QString::fromLatin1(Msg::ReadError));
}

void TStream::WriteBuffer(const void *buffer, int64_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError(QString::fromLatin1(Msg::WriteError));
}

int64_t TStream::CopyFrom(TStream *source, int64_t count)
{
    if (count == 0) {
        source->SetPosition(0);
        count = source->Size();
    }
    const int64_t total = count;
    std::array<char, 16384> buf;
    while (count > 0) {
        // Copies in pieces of at most 16384 bytes: 40000 go as 16384, 16384 and 7232. A short
        // source throws with the earlier pieces already written.
        const int64_t n = std::min<int64_t>(count, buf.size());
        source->ReadBuffer(buf.data(), n);
        WriteBuffer(buf.data(), n);
        count -= n;
    }
    return total;
}
