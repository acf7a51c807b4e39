#pragma once

#include "framework/core/Stream.h"

// A growable byte buffer. An empty stream holds no buffer: Memory() is null.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    ~TMemoryStream() override;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return m_size; }
    // Grows or shrinks the buffer; new bytes are undefined. Size 0 frees it.
    void SetSize(int64_t newSize) override;

    void Clear();
    void *Memory() const { return m_memory; }
    void LoadFromStream(TStream *source);
    void SaveToStream(TStream *target);
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName);
    // Exchanges buffers with another memory stream (positions included).
    void swap(TMemoryStream &other) noexcept;

private:
    void setCapacity(int64_t capacity);

    void *m_memory = nullptr;
    int64_t m_size = 0;
    int64_t m_position = 0;
    int64_t m_capacity = 0;
};
