#pragma once

#include "framework/core/Stream.h"

#include <QByteArray>

// A growable byte buffer, held in a QByteArray. An empty stream holds no
// buffer: Memory() is null. The position may be set anywhere; reading there
// gives nothing, and writing beyond the end grows the buffer.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return m_bytes.size(); }
    // Grows or shrinks the buffer; new bytes are undefined. Size 0 frees it.
    void SetSize(int64_t newSize) override;

    void Clear();
    void *Memory() { return m_bytes.isEmpty() ? nullptr : m_bytes.data(); }
    const void *Memory() const { return m_bytes.isEmpty() ? nullptr : m_bytes.constData(); }
    // The bytes, shared with the stream until either changes.
    const QByteArray &bytes() const { return m_bytes; }
    void LoadFromStream(TStream *source);
    void SaveToStream(TStream *target);
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName);
    // Exchanges buffers with another memory stream (positions included).
    void swap(TMemoryStream &other) noexcept;

private:
    QByteArray m_bytes;
    int64_t m_position = 0;
};
