#pragma once

#include "framework/core/MemoryStream.h"

#include <algorithm>

// A memory stream that takes at most `writeLimit` bytes in all and yields at
// most `readLimit`, to drive the short-read and short-write paths.
class FailStream : public TMemoryStream {
public:
    explicit FailStream(int64_t writeLimit = INT64_MAX, int64_t readLimit = INT64_MAX)
        : m_writeLeft(writeLimit), m_readLeft(readLimit)
    {
    }
    int64_t Write(const void *buffer, int64_t count) override
    {
        const int64_t n = TMemoryStream::Write(buffer, std::min(count, m_writeLeft));
        m_writeLeft -= n;
        return n;
    }
    int64_t Read(void *buffer, int64_t count) override
    {
        const int64_t n = TMemoryStream::Read(buffer, std::min(count, m_readLeft));
        m_readLeft -= n;
        return n;
    }

private:
    int64_t m_writeLeft;
    int64_t m_readLeft;
};
