#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The pieces of a RIFF/WAVE image the sound output needs: the PCM format and
// the sample bytes, which stay where they lie in the image (no copy).
struct WavFormat {
    std::uint16_t channels = 0;      // 1 or 2
    std::uint32_t sampleRate = 0;    // frames per second
    std::uint16_t bitsPerSample = 0; // 8 (unsigned) or 16 (signed, little-endian)

    std::size_t frameBytes() const { return std::size_t(channels) * (bitsPerSample / 8); }
    bool operator==(const WavFormat &) const = default;
};

enum class WavError {
    None,
    TooShort,         // fewer bytes than a RIFF header
    NotRiffWave,      // no "RIFF" ... "WAVE" at the start
    ChunkPastEnd,     // a chunk, or the RIFF size, claims bytes the image lacks
    NoFormat,         // no "fmt " chunk
    FormatTooShort,   // "fmt " chunk smaller than a PCM format
    NotPcm,           // compressed or unknown format tag
    BadChannels,      // not mono or stereo
    BadRate,          // zero or absurd sample rate
    BadBitsPerSample, // neither 8 nor 16 bits
    BadBlockAlign,    // block alignment disagrees with channels and bits
    NoData,           // no "data" chunk
};

struct WavImage {
    WavError error = WavError::None;
    WavFormat format;
    // Whole frames only: a trailing partial frame is left out.
    std::span<const std::byte> samples;

    bool ok() const { return error == WavError::None; }
    double seconds() const;
};

// Reads the image within its size bytes and nothing beyond. Never throws.
WavImage parseWavImage(const void *data, std::size_t size);

const char *wavErrorText(WavError error);

// The 44-byte header of a plain PCM image (RIFF, "fmt ", "data") whose
// samples, dataSize bytes of them, follow it; nothing after the data chunk.
std::array<std::byte, 44> wavHeader(const WavFormat &format, std::uint32_t dataSize);
