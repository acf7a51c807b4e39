#pragma once

#include "platform/SoundOutput.h"

#include <QString>
#include <QStringList>

// How the keypad's tones sound: the keys' own recorded clips, or tones made
// here at the standard frequencies with one level and one twist for every
// key; how long a made tone lasts, the silence kept between two tones, and
// the sound server's sink they go to. The same names serve the settings file
// (group [tones]) and the command line.
struct ToneSettings {
    enum class Set { Recorded, Standard };

    Set set = Set::Recorded;
    // dBFS of each of the two tones (a full-scale sine is 0 dBFS) when their
    // levels are equal; with a twist, the mean of the two in dB.
    double levelDb = -9.0;
    // dB of the high (column) tone over the low (row) tone.
    double twistDb = 0.0;
    // Of a made tone; the recorded clips keep their own 72.6 ms.
    double toneMs = 72.6;
    // The silence between two tones, for both sets.
    int pauseMs = int(SoundGap.count());
    // A sink by its name; empty for the server's default.
    QString output;

    bool operator==(const ToneSettings &) const = default;
};

// The names of the settings, in the order the settings file and --help give
// them: "set", "level", "twist", "toneMs", "pauseMs", "output".
QStringList toneSettingNames();

// The range a number setting takes, for messages and the settings window.
struct ToneRange {
    double low;
    double high;
};
inline constexpr ToneRange LevelRange{-40.0, -7.0};
inline constexpr ToneRange TwistRange{-6.0, 6.0};
inline constexpr ToneRange ToneMsRange{40.0, 500.0};
inline constexpr ToneRange PauseMsRange{50.0, 1000.0};

// Sets the setting of that name from its text. Returns why it cannot be
// used, naming the setting (no full stop at the end), and leaves settings
// as they were; an empty string when it was set.
QString setToneSetting(ToneSettings &settings, const QString &name, const QString &value);

// The setting's value as the settings file writes it.
QString toneSettingText(const ToneSettings &settings, const QString &name);
