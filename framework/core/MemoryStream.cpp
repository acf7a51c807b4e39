#include "framework/core/MemoryStream.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FileStream.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

TMemoryStream::~TMemoryStream() = default;

int64_t TMemoryStream::Read(void *buffer, int64_t count)
{
    if (count <= 0 || m_position < 0 || m_position >= m_bytes.size())
        return 0;
    const int64_t n = std::min<int64_t>(count, m_bytes.size() - m_position);
    std::memcpy(buffer, m_bytes.constData() + m_position, size_t(n));
    m_position += n;
    return n;
}

int64_t TMemoryStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0 || m_position < 0 || count > std::numeric_limits<int64_t>::max() - m_position)
        return 0;
    const int64_t end = m_position + count;
    if (end > m_bytes.size())
        SetSize(end);
    std::memcpy(m_bytes.data() + m_position, buffer, size_t(count));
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
        m_position = m_bytes.size() + offset;
        break;
    }
    return m_position;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize <= 0) {
        Clear();
        return;
    }
    // QByteArray holds at most about half the address space; beyond that, or
    // when the memory is not there, it throws bad_alloc, and stays as it was.
    if (newSize >= std::numeric_limits<qsizetype>::max() / 2)
        throw EOutOfMemory(QString::fromLatin1(Msg::MemoryStreamError));
    const bool shrinking = newSize < m_bytes.size();
    try {
        m_bytes.resize(qsizetype(newSize)); // grows in steps, so byte-wise writes stay cheap
    } catch (const std::bad_alloc &) {
        throw EOutOfMemory(QString::fromLatin1(Msg::MemoryStreamError));
    }
    if (shrinking)
        m_bytes.squeeze(); // shrink exactly
    if (m_position > newSize)
        m_position = newSize;
}

void TMemoryStream::Clear()
{
    m_bytes = QByteArray();
    m_position = 0;
}

void TMemoryStream::LoadFromStream(TStream *source)
{
    source->SetPosition(0);
    const int64_t count = source->Size();
    SetSize(count);
    if (count != 0)
        source->ReadBuffer(m_bytes.data(), count);
}

void TMemoryStream::SaveToStream(TStream *target)
{
    if (!m_bytes.isEmpty())
        target->WriteBuffer(m_bytes.constData(), m_bytes.size());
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
    m_bytes.swap(other.m_bytes);
    std::swap(m_position, other.m_position);
}
