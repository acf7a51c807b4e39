#include "framework/core/FileStream.h"
#include "framework/core/Exceptions.h"

TFileStream::TFileStream(const QString &fileName, unsigned mode)
    : m_fileName(fileName), m_file(fileName)
{
    if (mode == fmCreate) {
        if (!m_file.open(QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered))
            throw EFCreateError(formatMessage(Msg::FCreateError, {fileName}));
        return;
    }
    if (fileName.isEmpty() ||
        !m_file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        throw EFOpenError(formatMessage(Msg::FOpenError, {fileName}));
}

TFileStream::~TFileStream() = default;

// QFile makes again a call cut short by a signal, and says -1 for an error:
// a stream says how far it got.
int64_t TFileStream::Read(void *buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    return std::max<int64_t>(m_file.read(static_cast<char *>(buffer), count), 0);
}

int64_t TFileStream::Write(const void *buffer, int64_t count)
{
    if (count <= 0 || !m_file.isWritable())
        return 0;
    return std::max<int64_t>(m_file.write(static_cast<const char *>(buffer), count), 0);
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                         : origin == TSeekOrigin::soCurrent ? m_file.pos()
                                                            : m_file.size();
    const int64_t target = base + offset;
    if (target < 0 || !m_file.seek(target))
        return -1;
    return target;
}

void TFileStream::SetSize(int64_t newSize)
{
    if (newSize < 0 || !m_file.resize(newSize))
        throw EStreamError(QString::fromLatin1(Msg::WriteError));
}
