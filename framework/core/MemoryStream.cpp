/*
 * Implements a stream over one heap block. The size counts the bytes in use and the capacity those
 * allocated; writing past the capacity grows the block, and loading or saving moves the whole
 * content in one transfer.
 */
#include "framework/core/MemoryStream.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FileStream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

TMemoryStream::~TMemoryStream()
{
    std::free(m_memory);
}

int64_t TMemoryStream::Read(void *buffer, int64_t count)
{
    // Seek does not check its result, so the position may be negative or beyond the end; both read
    // as nothing.
    if (count <= 0 || m_position < 0 || m_position >= m_size)
        return 0;
    const int64_t n = std::min(count, m_size - m_position);
    std::memcpy(buffer, static_cast<char *>(m_memory) + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count)
{
    // Compared by subtraction because m_position + count could itself overflow.
    if (count <= 0 || m_position < 0 || count > INT64_MAX - m_position)
        return 0;
    const int64_t end = m_position + count;
    if (end > m_capacity)
        setCapacity(end);
    if (end > m_size)
        m_size = end;
    std::memcpy(static_cast<char *>(m_memory) + m_position, buffer, static_cast<size_t>(count));
    m_position = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    switch (origin) {
    case TSeekOrigin::soBeginning:
        m_position = offset;
        break;
    case TSeekOrigin::soCurrent:
        m_position += offset;
        break;
    case TSeekOrigin::soEnd:
        m_position = m_size + offset;
        break;
    }
    return m_position;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize < 0)
        newSize = 0;
    const int64_t oldPosition = m_position;
    // Resized before m_size changes, so a failed allocation leaves the old size and content in
    // place.
    setCapacity(newSize);
    m_size = newSize;
    if (oldPosition > newSize)
        m_position = newSize;
}

void TMemoryStream::Clear()
{
    setCapacity(0);
    m_size = 0;
    m_position = 0;
}

void TMemoryStream::setCapacity(int64_t capacity)
{
    if (capacity == m_capacity)
        return;
    if (capacity == 0) {
        std::free(m_memory);
        m_memory = nullptr;
        m_capacity = 0;
        return;
    }
    // Grow in steps so that byte-wise writes stay cheap; shrink exactly.
    int64_t want = capacity;
    if (capacity > m_capacity && m_capacity > 0) {
        // Rounds up to a multiple of 8192: with 100 bytes allocated, a request for 101 gives 8192
        // and one for 8193 gives 16384. A first allocation is exact.
        const int64_t step = (capacity + 8191) & ~int64_t(8191);
        want = step;
    }
    // On failure realloc leaves the old block valid, so m_memory is replaced only after the check.
    void *p = std::realloc(m_memory, static_cast<size_t>(want));
    if (!p)
        throw EOutOfMemory(QString::fromLatin1(Msg::MemoryStreamError));
    m_memory = p;
    m_capacity = want;
}

void TMemoryStream::LoadFromStream(TStream *source)
{
    // Reads the source from its start, whatever its position. This stream's own position is kept
    // unless it lies beyond the new size.
    source->SetPosition(0);
    const int64_t count = source->Size();
    SetSize(count);
    if (count != 0)
        source->ReadBuffer(m_memory, count);
}

void TMemoryStream::SaveToStream(TStream *target)
{
    if (m_size != 0)
        target->WriteBuffer(m_memory, m_size);
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(&file);
}

void TMemoryStream::SaveToFile(const QString &fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

void TMemoryStream::swap(TMemoryStream &other) noexcept
{
    std::swap(m_memory, other.m_memory);
    std::swap(m_size, other.m_size);
    std::swap(m_position, other.m_position);
    std::swap(m_capacity, other.m_capacity);
}
