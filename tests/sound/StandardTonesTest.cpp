/*
 * Checks generated keypad tones by measuring them as sound. Each clip is decoded from its WAV
 * image into samples, and a correlation then gives the level at any one frequency. The test
 * compares the key's two frequencies with the levels asked for and requires the other five to be
 * far weaker, over several levels, twists and lengths.
 */
#include "sound/StandardTones.h"

#include "platform/WavImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Joins byte pairs with the low byte first: 0x34 0x12 becomes 0x1234, or 4660. An odd last byte is
// ignored.
std::vector<double> samplesOf(const QByteArray &image)
{
    const WavImage wav = parseWavImage(image.constData(), std::size_t(image.size()));
    EXPECT_TRUE(wav.ok());
    EXPECT_EQ(wav.format, (WavFormat{1, StandardToneRate, 16}));
    std::vector<double> samples;
    for (std::size_t i = 0; i + 1 < wav.samples.size(); i += 2)
        samples.push_back(double(
            std::int16_t(std::uint16_t(wav.samples[i]) | std::uint16_t(wav.samples[i + 1]) << 8)));
    return samples;
}

// dBFS of the sine at frequency in the samples' steady middle (the edges
// left out), by correlation with it under a Hann window, which keeps the
// neighbouring keypad frequencies out.
double levelAt(const std::vector<double> &samples, double frequency)
{
    // The subtraction is unsigned and would wrap for a clip shorter than both edges, hence the
    // caller's check for more than 128 samples.
    const std::size_t edge = 64;
    const std::size_t length = samples.size() - 2 * edge;
    double re = 0;
    double im = 0;
    double weights = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::size_t n = edge + i;
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(length));
        const double phase = 2 * std::numbers::pi * frequency * double(n) / StandardToneRate;
        // Correlating with both cosine and sine makes the result independent of the tone's
        // starting phase.
        re += w * samples[n] * std::cos(phase);
        im += w * samples[n] * std::sin(phase);
        weights += w;
    }
    // A sine of amplitude A sums to about A/2 times the weights, hence the factor 2. Amplitude
    // 32767 gives 0 dB, and 3277 about -20 dB.
    return 20 * std::log10(2 * std::hypot(re, im) / weights / 32767.0);
}

} // namespace

// Every key's pair at its nominal frequencies, at the level and twist asked,
// nothing at the other keypad frequencies; the edges start and end on
// silence; the loudest settings do not clip.
TEST(StandardTones, EveryKeyAtItsFrequenciesLevelAndTwistWithSilentEdges)
{
    const double frequencies[] = {697, 770, 852, 941, 1209, 1336, 1477};
    // Twist is the high tone's level minus the low one's, split evenly around the level. Level -7
    // with twist 6 gives -10 and -4 dBFS, amplitudes of about 0.32 and 0.63, which together stay
    // just below full scale.
    const struct {
        double level;
        double twist;
        double toneMs;
    } rows[] = {
        {-9, 0, 72.6}, {-7, 6, 72.6}, {-7, -6, 40}, {-40, 0, 500}, {-20, 2, 100},
    };
    for (const auto &row : rows) {
        ToneSettings settings;
        settings.set = ToneSettings::Set::Standard;
        settings.levelDb = row.level;
        settings.twistDb = row.twist;
        settings.toneMs = row.toneMs;
        for (char symbol : std::string("123456789*0#")) {
            const auto where = testing::Message()
                               << symbol << " at " << row.level << " dBFS, twist " << row.twist;
            const std::vector<double> samples = samplesOf(standardToneClip(symbol, settings));
            // 11.025 samples per millisecond: 72.6 ms is 800.4, rounded to 800.
            EXPECT_EQ(samples.size(), std::size_t(std::lround(row.toneMs * 11.025))) << where;
            ASSERT_GT(samples.size(), 128u);
            EXPECT_LE(std::abs(samples.front()), 1.0) << where;
            EXPECT_LE(std::abs(samples.back()), 1.0) << where;
            const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
            EXPECT_GT(*low, -32767.0) << where;
            EXPECT_LT(*high, 32767.0) << where;
            const DtmfPair pair = *dtmfFrequencies(symbol);
            EXPECT_NEAR(levelAt(samples, pair.low), row.level - row.twist / 2, 0.2) << where;
            EXPECT_NEAR(levelAt(samples, pair.high), row.level + row.twist / 2, 0.2) << where;
            // The stronger tone of the pair; for level -7 and twist 6 it is -4, so other
            // frequencies must stay below -34.
            const double loudest = row.level + std::abs(row.twist) / 2;
            for (double other : frequencies) {
                if (other != pair.low && other != pair.high) {
                    EXPECT_LT(levelAt(samples, other), loudest - 30) << where << ", " << other;
                }
            }
        }
    }
    // A symbol outside the twelve keys yields an empty clip, not a silent one.
    EXPECT_TRUE(standardToneClip('A', ToneSettings()).isEmpty());
    EXPECT_TRUE(standardToneClip(0, ToneSettings()).isEmpty());
}
