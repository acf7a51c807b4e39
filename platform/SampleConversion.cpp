#include "platform/SampleConversion.h"

std::vector<std::byte> widenTo16(std::span<const std::byte> samples)
{
    std::vector<std::byte> wide(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // (u - 128) * 256 as little-endian: the low byte zero, the high byte
        // u with its top bit flipped.
        wide[2 * i + 1] = samples[i] ^ std::byte(0x80);
    }
    return wide;
}
