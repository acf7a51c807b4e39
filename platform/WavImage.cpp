/*
 * Checks a WAV image held in memory and finds its PCM format and samples, and builds the matching
 * header for the opposite direction. Parsing walks the chunks inside the bounds given by the RIFF
 * size, noting where the first format and data chunks lie, and cuts the sample view only after the
 * walk, when the frame size is known. Any failure returns a fresh image that carries just the
 * error, so no half-read format gets out.
 */
#include "platform/WavImage.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint16_t FormatPcm = 0x0001;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
// The PCM sub-format of an extensible format chunk, after its leading tag.
constexpr unsigned char PcmSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr std::uint32_t MaxRate = 384000;

std::uint16_t le16(const unsigned char *p)
{
    return std::uint16_t(p[0] | (p[1] << 8));
}

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t le32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}

bool isTag(const unsigned char *p, const char (&tag)[5])
{
    return std::memcmp(p, tag, 4) == 0;
}

WavImage failed(WavError error)
{
    WavImage image;
    image.error = error;
    return image;
}

// The caller has already checked that size bytes at p lie inside the image. The format may be
// partly filled when an error comes back.
WavError readFormat(const unsigned char *p, std::uint32_t size, WavFormat &format)
{
    if (size < 16)
        return WavError::FormatTooShort;
    std::uint16_t tag = le16(p);
    // The sub-format's leading tag is at offset 24 and its 14-byte tail at 26, which ends at 40,
    // the least size accepted here.
    if (tag == FormatExtensible) {
        // cbSize, valid bits and channel mask, then the sub-format GUID.
        if (size < 40)
            return WavError::FormatTooShort;
        if (le16(p + 24) != FormatPcm ||
            std::memcmp(p + 26, PcmSubFormatTail, sizeof PcmSubFormatTail) != 0)
            return WavError::NotPcm;
    } else if (tag != FormatPcm) {
        return WavError::NotPcm;
    }
    format.channels = le16(p + 2);
    format.sampleRate = le32(p + 4);
    format.bitsPerSample = le16(p + 14);
    std::uint16_t blockAlign = le16(p + 12);
    if (format.channels != 1 && format.channels != 2)
        return WavError::BadChannels;
    if (format.sampleRate < 1000 || format.sampleRate > MaxRate)
        return WavError::BadRate;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return WavError::BadBitsPerSample;
    // For 16-bit stereo this must be 2 * (16 / 8) = 4. The earlier checks leave frameBytes()
    // between 1 and 4, so later divisions by it cannot hit zero.
    if (blockAlign != format.frameBytes())
        return WavError::BadBlockAlign;
    return WavError::None;
}

} // namespace

double WavImage::seconds() const
{
    // A default-made image counts as ok() but has rate 0 and frame size 0, so the rate is tested
    // before dividing. For example, 88200 bytes of 16-bit mono at 44100 give 44100 frames, or 1.0
    // second.
    if (!ok() || format.sampleRate == 0)
        return 0.0;
    return double(samples.size() / format.frameBytes()) / format.sampleRate;
}

WavImage parseWavImage(const void *data, std::size_t size)
{
    constexpr std::size_t RiffHeader = 12;
    constexpr std::size_t ChunkHeader = 8;
    if (data == nullptr || size < RiffHeader)
        return failed(WavError::TooShort);
    const auto *bytes = static_cast<const unsigned char *>(data);
    if (!isTag(bytes, "RIFF") || !isTag(bytes + 8, "WAVE"))
        return failed(WavError::NotRiffWave);
    // The RIFF size bounds the walk; an image may carry trailing bytes, but
    // a RIFF size beyond the image means it was cut short.
    std::size_t riffEnd = std::size_t(le32(bytes + 4)) + 8;
    if (riffEnd > size)
        return failed(WavError::ChunkPastEnd);
    // Keeps riffEnd - pos from wrapping around on the first pass of the loop.
    if (riffEnd < RiffHeader)
        return failed(WavError::TooShort);

    WavImage image;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t dataOffset = 0;
    std::size_t dataSize = 0;
    std::size_t pos = RiffHeader;
    // pos stays at or below riffEnd, so the unsigned subtraction holds. A remainder of fewer than
    // 8 bytes cannot be a chunk header and is ignored.
    while (riffEnd - pos >= ChunkHeader) {
        const unsigned char *chunk = bytes + pos;
        std::size_t chunkSize = le32(chunk + 4);
        std::size_t body = pos + ChunkHeader;
        // Compared with the bytes left rather than by adding to body, so that a huge chunk size
        // cannot overflow the sum.
        if (chunkSize > riffEnd - body)
            return failed(WavError::ChunkPastEnd);
        // The first chunk of each kind counts; repeats and unknown tags are stepped over. The two
        // may come in either order.
        if (isTag(chunk, "fmt ") && !haveFormat) {
            WavError error = readFormat(bytes + body, std::uint32_t(chunkSize), image.format);
            if (error != WavError::None)
                return failed(error);
            haveFormat = true;
        } else if (isTag(chunk, "data") && !haveData) {
            haveData = true;
            dataOffset = body;
            dataSize = chunkSize;
        }
        // Chunks of odd size carry one pad byte; a missing pad at the very
        // end is tolerated.
        std::size_t next = body + chunkSize + (chunkSize & 1);
        // Stops before pos can pass riffEnd, as it would when the last odd chunk lacks its pad.
        if (next >= riffEnd)
            break;
        pos = next;
    }
    if (!haveFormat)
        return failed(WavError::NoFormat);
    if (!haveData)
        return failed(WavError::NoData);
    // With 4-byte frames, 10 data bytes give 8 bytes of samples. An empty data chunk is accepted
    // and gives an empty span.
    std::size_t frame = image.format.frameBytes();
    image.samples = std::span(reinterpret_cast<const std::byte *>(bytes) + dataOffset,
                              dataSize - dataSize % frame);
    return image;
}

std::array<std::byte, 44> wavHeader(const WavFormat &format, std::uint32_t dataSize)
{
    std::array<std::byte, 44> header{};
    std::size_t at = 0;
    auto tag = [&](const char(&name)[5]) {
        for (int i = 0; i < 4; ++i)
            header[at++] = std::byte(name[i]);
    };
    auto put = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header[at++] = std::byte((value >> (8 * i)) & 0xff);
    };
    const auto frame = std::uint32_t(format.frameBytes());
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 100 sample bytes give 36 + 100 = 136.
    // The sum is 32 bits wide, so dataSize must leave room for those 36.
    put(std::uint32_t(header.size()) - 8 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4); // format chunk size
    put(FormatPcm, 2);
    put(format.channels, 2);
    put(format.sampleRate, 4);
    put(format.sampleRate * frame, 4); // bytes per second
    put(frame, 2);                     // block alignment
    put(format.bitsPerSample, 2);
    tag("data");
    put(dataSize, 4);
    return header;
}

const char *wavErrorText(WavError error)
{
    // There is no default case, so a compiler can warn when a new error has no text; the final
    // return serves values outside the enum.
    switch (error) {
    case WavError::None:
        return "no error";
    case WavError::TooShort:
        return "image too short for a RIFF header";
    case WavError::NotRiffWave:
        return "not a RIFF/WAVE image";
    case WavError::ChunkPastEnd:
        return "a chunk runs past the end of the image";
    case WavError::NoFormat:
        return "no format chunk";
    case WavError::FormatTooShort:
        return "format chunk too short";
    case WavError::NotPcm:
        return "not linear PCM";
    case WavError::BadChannels:
        return "unsupported channel count";
    case WavError::BadRate:
        return "unsupported sample rate";
    case WavError::BadBitsPerSample:
        return "unsupported sample size";
    case WavError::BadBlockAlign:
        return "block alignment does not match the format";
    case WavError::NoData:
        return "no data chunk";
    }
    return "unknown error";
}
