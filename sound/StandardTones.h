#pragma once

#include "sound/ToneSettings.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

// The tone pairs of the keypad made at their nominal frequencies (697, 770,
// 852, 941 Hz for the rows, 1209, 1336, 1477 Hz for the columns), every key at
// the same level and twist. Each tone rises and falls over a short raised
// cosine, so that it starts and ends on silence and no click is heard at its
// edges.

// 16-bit mono: eight bits leave the quieter levels a few steps of their own.
inline constexpr std::uint32_t StandardToneRate = 11025;
// Each edge; short beside the 40 ms a receiver needs of a tone.
inline constexpr double StandardToneEdgeMs = 2.5;

struct DtmfPair {
    double low;  // Hz, the key's row
    double high; // Hz, its column
};
// The key's two frequencies; nothing for a symbol that is no key.
std::optional<DtmfPair> dtmfFrequencies(char symbol);

// The WAV image of the key's tone pair as settings make it (level, twist,
// toneMs); empty for a symbol that is no key. Never clipped: the ranges of
// level and twist keep the two tones' sum below full scale.
QByteArray standardToneClip(char symbol, const ToneSettings &settings);
