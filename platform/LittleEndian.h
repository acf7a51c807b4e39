#pragma once

#include <cstdint>

// Appends a number to a byte buffer (QByteArray, std::vector of bytes) the
// way the RIFF (WAV) and bitmap formats store it: least significant byte
// first, in 16 or 32 bits.
template <class Bytes> void putLittleEndian(Bytes &out, std::uint32_t value, int size)
{
    using Byte = typename Bytes::value_type;
    for (int i = 0; i < size; ++i)
        out.push_back(Byte((value >> (8 * i)) & 0xffu));
}

template <class Bytes> void put16(Bytes &out, std::uint32_t value)
{
    putLittleEndian(out, value, 2);
}

template <class Bytes> void put32(Bytes &out, std::uint32_t value)
{
    putLittleEndian(out, value, 4);
}
