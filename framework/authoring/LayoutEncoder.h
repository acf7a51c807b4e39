#pragma once

#include "framework/layout/LayoutFormat.h"

#include <cstdint>

class TStream;

// Writes the parts of a layout. Names longer than 255 bytes or counts beyond
// 32 bits fail with EWriteError "Stream write error".
class LayoutEncoder {
public:
    explicit LayoutEncoder(TStream *stream) : m_stream(stream) {}

    TStream *stream() const { return m_stream; }
    void writeSignature();
    void writeByte(uint8_t value);
    void writeCount(int64_t count);
    void writeBytes(const void *data, int64_t count);
    void writeShortString(const QByteArray &text);
    void writeValue(const LayoutValue &value);
    void writeBinary(const void *data, int64_t count);

private:
    TStream *m_stream;
};
