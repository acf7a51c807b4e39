/*
 * Checks the keypad's committed tone clips in three ways: by header and length, by the tones
 * measured in their samples, and by byte equality with what the generator makes. The expected
 * frequencies and amplitudes stand in a table of their own, so a mistake in the generator cannot
 * excuse itself. Two tests walk that table, while the last one walks the generator's key list.
 */
#include "tests/support/AssetFiles.h"
#include "tools/tonegen/DtmfTones.h"

#include <QDir>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

struct KeyTones {
    const char *file;
    double lowHz, highHz;
    // Peak amplitudes in 8-bit sample steps around the midpoint, the unit toneAmplitude returns.
    double lowAmplitude, highAmplitude;
};

// What each key must sound, written out independently of the generator.
const KeyTones expected[] = {
    {"1", 697, 1209, 12.6, 9.4},   {"2", 697, 1336, 13.2, 8.3}, {"3", 697, 1477, 13.4, 7.9},
    {"4", 770, 1209, 10.1, 9.1},   {"5", 770, 1336, 10.4, 9.2}, {"6", 770, 1477, 11.2, 7.9},
    {"7", 852, 1209, 8.0, 8.8},    {"8", 852, 1336, 7.8, 8.9},  {"9", 852, 1477, 8.2, 8.0},
    {"star", 941, 1209, 5.4, 7.9}, {"0", 941, 1336, 6.3, 9.3},  {"hash", 941, 1477, 5.5, 8.2},
};

// 1633 Hz belongs to no key in the table, so it must be absent from every clip.
const double dtmfFrequencies[] = {697, 770, 852, 941, 1209, 1336, 1477, 1633};

QByteArray clipHeader()
{
    // The length is given because the header holds zero bytes. The literal is split before "data"
    // since d and a are hex digits and would be taken into the escape before them.
    QByteArray h("RIFF\x44\x03\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                 "\x11\x2b\x00\x00\x11\x2b\x00\x00\x01\x00\x08\x00"
                 "data\x20\x03\x00\x00",
                 44);
    return h;
}

// The peak amplitude, in sample counts, of the sine component at hz: one
// Hann-windowed DFT bin (Goertzel's sum), so that the neighbouring DTMF tones
// do not leak into each other over the clip's 800 samples.
double toneAmplitude(const QByteArray &samples, double hz)
{
    const qsizetype n = samples.size();
    double re = 0, im = 0, windowSum = 0;
    for (qsizetype i = 0; i < n; ++i) {
        // The division by n - 1 needs at least two samples.
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
        // 8-bit WAV samples are unsigned, with silence at 128.
        const double x = (uchar(samples[i]) - 128.0) * w;
        const double phase = 2 * std::numbers::pi * hz * double(i) / 11025.0;
        re += x * std::cos(phase);
        im -= x * std::sin(phase);
        windowSum += w;
    }
    // A sine of amplitude A sums to about A / 2 times windowSum, hence the factor 2.
    return 2 * std::hypot(re, im) / windowSum;
}

} // namespace

TEST(ToneClips, EveryClipHasTheSameHeaderAndLength)
{
    for (const KeyTones &key : expected) {
        SCOPED_TRACE(key.file);
        const QByteArray clip = readAsset(QStringLiteral("tones/%1.wav").arg(key.file));
        ASSERT_EQ(clip.size(), 844);
        EXPECT_EQ(clip.left(44), clipHeader());
        EXPECT_EQ(le32(clip, 4), 836u) << "RIFF size";
        EXPECT_EQ(le32(clip, 40), 800u) << "data size";
    }
}

TEST(ToneClips, EachClipSoundsItsKeysTwoTonesAndNoOther)
{
    for (const KeyTones &key : expected) {
        SCOPED_TRACE(key.file);
        const QByteArray samples = readAsset(QStringLiteral("tones/%1.wav").arg(key.file)).mid(44);
        ASSERT_EQ(samples.size(), 800);
        // A receiver refuses a pair whose column tone is more than 4 dB
        // above its row tone; keep a margin for the loudspeaker's part.
        const double twistDb =
            20 * std::log10(toneAmplitude(samples, key.highHz) / toneAmplitude(samples, key.lowHz));
        // The table's widest case is hash: 20 * log10(8.2 / 5.5) is about 3.47 dB, just inside the
        // limit.
        EXPECT_LE(twistDb, 3.5);
        for (double hz : dtmfFrequencies) {
            const double a = toneAmplitude(samples, hz);
            if (hz == key.lowHz)
                EXPECT_NEAR(a, key.lowAmplitude, 0.3) << hz << " Hz";
            else if (hz == key.highHz)
                EXPECT_NEAR(a, key.highAmplitude, 0.3) << hz << " Hz";
            else
                EXPECT_LT(a, 0.1) << hz << " Hz";
        }
        int low = 255, high = 0;
        for (char s : samples) {
            low = std::min(low, int(uchar(s)));
            high = std::max(high, int(uchar(s)));
        }
        // The limits are 128 - 22 and 128 + 22; the loudest pair in the table, key 1, adds up to
        // 12.6 + 9.4 = 22.
        EXPECT_GE(low, 106);
        EXPECT_LE(high, 150);
        EXPECT_NE(uchar(samples[0]), 128) << "no silent lead-in";
    }
}

TEST(ToneClips, CommittedClipsAreWhatTheGeneratorMakes)
{
    const QStringList onDisk =
        QDir(assetPath(QStringLiteral("tones"))).entryList({QStringLiteral("*.wav")}, QDir::Files);
    // The count catches a stray clip, as the loop below looks only at names the generator knows.
    EXPECT_EQ(onDisk.size(), 12);
    ASSERT_EQ(tonegen::dtmfKeys().size(), 12);
    for (const tonegen::DtmfKey &key : tonegen::dtmfKeys()) {
        SCOPED_TRACE(key.name);
        EXPECT_EQ(readAsset(QStringLiteral("tones/%1.wav").arg(key.name)), tonegen::toneClip(key))
            << "rebuild with the regenerate_tones target";
    }
}
