/*
 * Builds WAV images byte by byte and checks what parseWavImage makes of them. chunk() and
 * fmtBody() produce the parts, riff() wraps them in a header with the matching size, and parse()
 * hands the result over. Accepted images are checked for their format and for where their samples
 * lie, rejected ones for the exact WavError. Since a parsed image points into the bytes it came
 * from, those bytes have to outlive it.
 */
#include "platform/WavImage.h"
#include "platform/LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The size field counts the body alone, not the pad byte that brings an odd chunk to an even
// length: three bytes under LIST give a size of 3 and 12 bytes in all. With pad false the odd end
// is left as it is.
Bytes chunk(const std::string &tag, const Bytes &body, bool pad = true)
{
    Bytes out(tag.begin(), tag.end());
    put32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if (pad && body.size() % 2)
        out.push_back(0);
    return out;
}

// A negative blockAlign means channels * bits / 8 is worked out here, so 16-bit stereo at 44100 Hz
// gets 4 and a byte rate of 176400. Rows that need a wrong alignment, or whose computed one would
// be zero, pass their own. The body is 16 bytes long.
Bytes fmtBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits,
              int blockAlign = -1)
{
    unsigned align = blockAlign >= 0 ? unsigned(blockAlign) : channels * bits / 8;
    Bytes out;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * align);
    put16(out, align);
    put16(out, bits);
    return out;
}

// The size covers the WAVE tag and the chunks but not the 8 bytes before them: for the keypad clip
// 4 + 24 + 808 = 836, in an image of 844.
Bytes riff(const std::vector<Bytes> &chunks)
{
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Bytes &c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    Bytes out{'R', 'I', 'F', 'F'};
    put32(out, std::uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The keypad's clip layout: 44-byte header, 800 samples of 8-bit mono.
Bytes toneClip()
{
    // The two sines swing by at most 10 + 9 around 128, so the samples stay within 109 to 147 and
    // the cast never wraps.
    Bytes samples;
    for (int n = 0; n < 800; ++n)
        samples.push_back(
            std::uint8_t(std::lround(128 + 10 * std::sin(2 * std::numbers::pi * 770 * n / 11025) +
                                     9 * std::sin(2 * std::numbers::pi * 1336 * n / 11025))));
    return riff({chunk("fmt ", fmtBody(1, 1, 11025, 8)), chunk("data", samples)});
}

Bytes extensibleFmt(unsigned subFormat)
{
    Bytes body = fmtBody(0xFFFE, 1, 16000, 16);
    // The 22 are two bytes of valid bits, four of channel mask and a 16-byte sub-format, whose
    // first two bytes are the tag under test. The body comes to 40 bytes.
    put16(body, 22); // extra bytes
    put16(body, 16); // valid bits
    put32(body, 4);  // channel mask
    put16(body, subFormat);
    for (std::uint8_t b :
         {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
        body.push_back(b);
    return body;
}

WavImage parse(const Bytes &image)
{
    return parseWavImage(image.data(), image.size());
}

} // namespace

TEST(WavImage, ReadsTheKeypadClip)
{
    const Bytes clip = toneClip();
    ASSERT_EQ(clip.size(), 844u);
    WavImage image = parse(clip);
    ASSERT_TRUE(image.ok()) << wavErrorText(image.error);
    EXPECT_EQ(image.format, (WavFormat{1, 11025, 8}));
    EXPECT_EQ(image.samples.size(), 800u);
    // The samples are the image's own bytes, not a copy.
    EXPECT_EQ(static_cast<const void *>(image.samples.data()), clip.data() + 44);
    EXPECT_NEAR(image.seconds(), 0.0726, 0.0001);
}

TEST(WavImage, EveryCutShortImageIsRejected)
{
    const Bytes clip = toneClip();
    // The header claims all 844 bytes, so each length from 0 to 843 has to fail, whichever field
    // the cut hits.
    for (std::size_t size = 0; size < clip.size(); ++size) {
        // An exactly sized copy, so a read past its end shows under ASan.
        Bytes prefix(clip.begin(), clip.begin() + std::ptrdiff_t(size));
        EXPECT_FALSE(parse(prefix).ok()) << size << " bytes";
    }
    EXPECT_FALSE(parseWavImage(nullptr, 844).ok());
}

struct GoodCase {
    const char *name;
    Bytes image;
    WavFormat format;
    // Where the samples must start: 12 bytes of RIFF header, 24 of a plain format chunk and 8 of
    // data header make 44. The extensible format chunk takes 48 and gives 68.
    std::size_t dataOffset;
    // Whole frames only: ten data bytes in 4-byte frames leave 8.
    std::size_t sampleBytes;
};

TEST(WavImage, AcceptsTheLayoutsItSupports)
{
    const Bytes four(4, 0x80);
    Bytes withTrailer = riff({chunk("fmt ", fmtBody(1, 1, 8000, 8)), chunk("data", four)});
    // Added after riff() has set the size, so these bytes lie outside the RIFF chunk and must not
    // disturb the result.
    withTrailer.insert(withTrailer.end(), {'j', 'u', 'n', 'k'});
    Bytes unpaddedEnd =
        riff({chunk("fmt ", fmtBody(1, 1, 8000, 8)), chunk("data", Bytes(3, 0x80), false)});
    const std::vector<GoodCase> cases = {
        {"16-bit stereo",
         riff({chunk("fmt ", fmtBody(1, 2, 44100, 16)), chunk("data", Bytes(16))}),
         {2, 44100, 16},
         44,
         16},
        {"odd chunk and its pad before the data",
         riff({chunk("fmt ", fmtBody(1, 1, 22050, 8)), chunk("LIST", {'a', 'b', 'c'}),
               chunk("data", four)}),
         {1, 22050, 8},
         56,
         4},
        {"data before the format",
         riff({chunk("data", four), chunk("fmt ", fmtBody(1, 1, 8000, 8))}),
         {1, 8000, 8},
         20,
         4},
        {"extensible PCM",
         riff({chunk("fmt ", extensibleFmt(1)), chunk("data", Bytes(8))}),
         {1, 16000, 16},
         68,
         8},
        {"partial last frame dropped",
         riff({chunk("fmt ", fmtBody(1, 2, 8000, 16)), chunk("data", Bytes(10))}),
         {2, 8000, 16},
         44,
         8},
        {"bytes after the RIFF chunk", withTrailer, {1, 8000, 8}, 44, 4},
        {"last chunk odd without its pad", unpaddedEnd, {1, 8000, 8}, 44, 3},
    };
    for (const GoodCase &c : cases) {
        SCOPED_TRACE(c.name);
        WavImage image = parse(c.image);
        ASSERT_TRUE(image.ok()) << wavErrorText(image.error);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(static_cast<const void *>(image.samples.data()), c.image.data() + c.dataOffset);
        EXPECT_EQ(image.samples.size(), c.sampleBytes);
    }
}

struct BadCase {
    const char *name;
    Bytes image;
    WavError error;
};

// The expected errors also fix the order of the checks. The ADPCM row has 4-bit samples too but
// must report NotPcm, and the row with zero channels has an alignment of 1 that fits no such
// format but must report BadChannels.
TEST(WavImage, RejectsMalformedImages)
{
    const Bytes data(800, 0x80);
    const Bytes pcm8 = chunk("fmt ", fmtBody(1, 1, 11025, 8));
    Bytes notRiff = toneClip();
    notRiff[3] = 'X';
    Bytes notWave = toneClip();
    notWave[8] = 'A';
    Bytes riffTooLong = toneClip();
    // Claims 838 bytes where 836 follow.
    riffTooLong[4] += 2;
    Bytes dataTooLong = toneClip();
    dataTooLong[40] += 1; // 801 bytes claimed, 800 there
    Bytes fmtTooLong = toneClip();
    // Raises the format size from 16 to 240, which ends at offset 260, still inside the image. The
    // samples there are then taken for a chunk header, and four bytes of at least 109 each make a
    // size far past the end.
    fmtTooLong[16] = 0xF0;
    Bytes cutHeader = toneClip();
    // One byte short of the 12 that the RIFF tag, the size and the WAVE tag take.
    cutHeader.resize(11);
    Bytes shortFmt = fmtBody(1, 1, 11025, 8);
    // Cuts off the bits per sample, the last field.
    shortFmt.resize(14);
    Bytes zeroRiff = toneClip();
    // A size of zero does not even cover the 4 bytes of the WAVE tag.
    zeroRiff[4] = zeroRiff[5] = zeroRiff[6] = zeroRiff[7] = 0;
    const std::vector<BadCase> cases = {
        {"empty", {}, WavError::TooShort},
        {"header cut short", cutHeader, WavError::TooShort},
        {"RIFF size below its own header", zeroRiff, WavError::TooShort},
        {"not RIFF", notRiff, WavError::NotRiffWave},
        {"not WAVE", notWave, WavError::NotRiffWave},
        {"RIFF size past the end", riffTooLong, WavError::ChunkPastEnd},
        {"data size past the end", dataTooLong, WavError::ChunkPastEnd},
        {"format size past the end", fmtTooLong, WavError::ChunkPastEnd},
        {"no format chunk", riff({chunk("data", data)}), WavError::NoFormat},
        {"no data chunk", riff({pcm8, chunk("junk", data)}), WavError::NoData},
        {"format chunk too short", riff({chunk("fmt ", shortFmt), chunk("data", data)}),
         WavError::FormatTooShort},
        {"compressed (ADPCM)",
         riff({chunk("fmt ", fmtBody(2, 1, 11025, 4, 1)), chunk("data", data)}), WavError::NotPcm},
        {"extensible, not PCM", riff({chunk("fmt ", extensibleFmt(3)), chunk("data", data)}),
         WavError::NotPcm},
        {"zero channels", riff({chunk("fmt ", fmtBody(1, 0, 11025, 8, 1)), chunk("data", data)}),
         WavError::BadChannels},
        {"three channels", riff({chunk("fmt ", fmtBody(1, 3, 11025, 8)), chunk("data", data)}),
         WavError::BadChannels},
        {"zero rate", riff({chunk("fmt ", fmtBody(1, 1, 0, 8)), chunk("data", data)}),
         WavError::BadRate},
        {"absurd rate", riff({chunk("fmt ", fmtBody(1, 1, 4000000, 8)), chunk("data", data)}),
         WavError::BadRate},
        {"24-bit", riff({chunk("fmt ", fmtBody(1, 1, 11025, 24)), chunk("data", data)}),
         WavError::BadBitsPerSample},
        {"block alignment wrong",
         riff({chunk("fmt ", fmtBody(1, 2, 11025, 16, 2)), chunk("data", data)}),
         WavError::BadBlockAlign},
    };
    for (const BadCase &c : cases) {
        SCOPED_TRACE(c.name);
        WavImage image = parse(c.image);
        EXPECT_EQ(image.error, c.error) << wavErrorText(image.error);
        // A rejected image must expose no samples, even where its data chunk is intact.
        EXPECT_TRUE(image.samples.empty());
    }
}
