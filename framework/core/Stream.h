#pragma once

#include <QString>
#include <cstdint>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A sequence of bytes with a position. Read and Write move as far as they can
// and say how far; ReadBuffer and WriteBuffer insist on the whole count.
class TStream {
public:
    TStream() = default;
    TStream(const TStream &) = delete;
    TStream &operator=(const TStream &) = delete;
    virtual ~TStream();

    virtual int64_t Read(void *buffer, int64_t count) = 0;
    virtual int64_t Write(const void *buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, TSeekOrigin::soBeginning); }
    // The length from the start to the end, whatever the position; the
    // position is left where it was.
    virtual int64_t Size();
    virtual void SetSize(int64_t newSize);

    void ReadBuffer(void *buffer, int64_t count);        // EReadError when short
    void WriteBuffer(const void *buffer, int64_t count); // EWriteError when short
    // Copies count bytes from source (all of it from its start when count is 0).
    int64_t CopyFrom(TStream *source, int64_t count);
};
