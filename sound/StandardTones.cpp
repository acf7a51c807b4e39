/*
 * Computes a key's tone pair as a 16-bit mono WAV image. The key's place in the keypad grid picks
 * two frequencies, the settings give each sine its amplitude, and their sum, shaped at both ends,
 * is written sample by sample behind the header. A symbol outside the grid yields an empty result.
 */
#include "sound/StandardTones.h"

#include "platform/LittleEndian.h"
#include "platform/WavImage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

std::optional<DtmfPair> dtmfFrequencies(char symbol)
{
    static constexpr char Keys[] = "123456789*0#";
    static constexpr double Rows[] = {697, 770, 852, 941};
    static constexpr double Columns[] = {1209, 1336, 1477};
    const char *at = symbol != 0 ? std::find(Keys, Keys + 12, symbol) : Keys + 12;
    if (at == Keys + 12)
        return std::nullopt;
    // Keys runs row by row, three to a row: '8' has index 7, so row 2 (852 Hz) and column 1 (1336
    // Hz).
    const auto index = std::size_t(at - Keys);
    return DtmfPair{Rows[index / 3], Columns[index % 3]};
}

QByteArray standardToneClip(char symbol, const ToneSettings &settings)
{
    const std::optional<DtmfPair> pair = dtmfFrequencies(symbol);
    if (!pair)
        return {};
    const double rate = StandardToneRate;
    const auto frames = std::size_t(std::lround(settings.toneMs * rate / 1000.0));
    // A tone of 72.6 ms has 800 frames and edges of 28. Half the frames is the limit, so that the
    // rise and the fall do not overlap; the minimum of 1 still puts the end samples at zero.
    const auto edge = std::max<std::size_t>(
        1, std::min<std::size_t>(std::size_t(std::lround(StandardToneEdgeMs * rate / 1000.0)),
                                 frames / 2));
    // Each tone takes half the twist. The loudest setting, level -7 with twist 6, gives -10 and -4
    // dB, amplitudes of about 0.316 and 0.631, which add up to 0.947 of full scale.
    const double low = std::pow(10.0, (settings.levelDb - settings.twistDb / 2) / 20.0);
    const double high = std::pow(10.0, (settings.levelDb + settings.twistDb / 2) / 20.0);
    constexpr double FullScale = 32767.0;

    QByteArray image;
    image.reserve(qsizetype(44 + 2 * frames));
    for (std::byte b : wavHeader(WavFormat{1, StandardToneRate, 16}, std::uint32_t(2 * frames)))
        image.append(char(b));
    for (std::size_t n = 0; n < frames; ++n) {
        // Zero at the first and the last sample, one from `edge` samples in.
        const std::size_t fromEdge = std::min(n, frames - 1 - n);
        const double envelope =
            fromEdge >= edge
                ? 1.0
                : 0.5 * (1.0 - std::cos(std::numbers::pi * double(fromEdge) / double(edge)));
        const double t = double(n) / rate;
        const double value = envelope * (low * std::sin(2 * std::numbers::pi * pair->low * t) +
                                         high * std::sin(2 * std::numbers::pi * pair->high * t));
        const auto sample =
            std::int16_t(std::clamp(std::lround(value * FullScale), -32767L, 32767L));
        put16(image, std::uint16_t(sample));
    }
    return image;
}
