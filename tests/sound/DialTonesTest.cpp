/*
 * Checks that dialTonesImage joins the clips of the dialled keys into one WAV image, with silence
 * for gaps and pauses, and that it refuses clips it cannot join. Numbers go through parseDialText
 * first, so the steps are those the parser really makes. The clips are tiny and filled with the
 * key's own character, which lets the expected samples be written out byte by byte.
 */
#include "sound/DialTones.h"

#include "platform/SoundOutput.h"
#include "platform/WavImage.h"

#include <gtest/gtest.h>

namespace {

// A clip of 4 samples of the key's own byte value, at rate frames a second.
QByteArray clip(char symbol, std::uint32_t rate = 1000, std::uint16_t bits = 8)
{
    // 4 frames in either width, as the clip is mono: 4 bytes at 8 bits and 8 bytes at 16 bits.
    const QByteArray samples(bits == 8 ? 4 : 8, symbol);
    QByteArray image;
    for (std::byte b : wavHeader(WavFormat{1, rate, bits}, std::uint32_t(samples.size())))
        image.append(char(b));
    return image + samples;
}

} // namespace

// At 1000 frames a second, a tone is 4 bytes of its symbol, the silence
// between two tones is SoundGap (55 frames) and a pause DialPauseMs (2000).
TEST(DialTones, KeysClipsWithTheGapBetweenTonesAndPausesAsSilence)
{
    // 8-bit WAV samples are unsigned, so silence is the middle value 0x80 and not 0.
    const QByteArray gap(int(SoundGap.count()), char(0x80));
    // A pause stands alone, with no gap on either side of it: "1,2" is 4 + 2000 + 4 = 2008 bytes.
    const QByteArray pause(DialPauseMs, char(0x80));
    const auto tone = [](char symbol) { return QByteArray(4, symbol); };
    const struct {
        const char *number;
        QByteArray samples;
    } rows[] = {
        {"5", tone('5')},
        {"55", tone('5') + gap + tone('5')},
        {"1#*", tone('1') + gap + tone('#') + gap + tone('*')},
        {"1,2", tone('1') + pause + tone('2')},
        {",1,,", pause + tone('1') + pause + pause},
    };
    for (const auto &row : rows) {
        const DialTones tones = dialTonesImage(parseDialText(QString::fromLatin1(row.number)).steps,
                                               [](char symbol) { return clip(symbol); });
        // Stops the test here, since the image is parsed next and means nothing after an error.
        ASSERT_TRUE(tones.ok()) << row.number << ": " << qPrintable(tones.error);
        const WavImage wav =
            parseWavImage(tones.image.constData(), std::size_t(tones.image.size()));
        ASSERT_TRUE(wav.ok()) << row.number;
        EXPECT_EQ(wav.format, (WavFormat{1, 1000, 8})) << row.number;
        // 44 bytes of header and then the samples, with nothing after them: "55" makes 44 + 4 + 55
        // + 4 = 107 bytes.
        EXPECT_EQ(tones.image.size(), 44 + row.samples.size()) << row.number;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(wav.samples.data()),
                             qsizetype(wav.samples.size())),
                  row.samples)
            << row.number;
    }
}

// In the first three rows the clip of 1 is good and that of 2 is not, so the error must name the
// key at fault. Rate and sample width are each enough to make two clips disagree.
TEST(DialTones, RefusesClipsThatAreNoSoundOrDisagree)
{
    const struct {
        const char *number;
        // A plain function pointer, so the lambdas in the rows must not capture anything.
        QByteArray (*clipOf)(char);
        const char *error;
    } rows[] = {
        {"12", [](char s) { return s == '2' ? QByteArray("RIFF") : clip(s); },
         "The clip of 2 is not a sound: image too short for a RIFF header"},
        {"12", [](char s) { return s == '2' ? clip(s, 2000) : clip(s); },
         "The clip of 2 differs in format from the others"},
        {"12", [](char s) { return s == '2' ? clip(s, 1000, 16) : clip(s); },
         "The clip of 2 differs in format from the others"},
        {"", [](char s) { return clip(s); }, "There is nothing to dial"},
    };
    for (const auto &row : rows) {
        const DialTones tones =
            dialTonesImage(parseDialText(QString::fromLatin1(row.number)).steps, row.clipOf);
        EXPECT_EQ(tones.error.toStdString(), row.error) << row.number;
        EXPECT_TRUE(tones.image.isEmpty()) << row.number;
    }
}
