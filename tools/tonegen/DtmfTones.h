#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tonegen {

// One key of the telephone keypad and the tone pair it sounds.
struct DtmfKey {
    char symbol;         // '0'..'9', '*', '#'
    const char *name;    // file name without extension
    double lowHz;        // row tone
    double highHz;       // column tone
    double lowAmplitude; // peak, in sample counts
    double highAmplitude;
};

// The twelve keys in keypad order: 1 2 3 / 4 5 6 / 7 8 9 / * 0 #.
const QList<DtmfKey> &dtmfKeys();
// The key of that symbol; null when there is none.
const DtmfKey *findDtmfKey(char symbol);

inline constexpr int SampleRate = 11025;
inline constexpr int SampleCount = 800;
inline constexpr int WavHeaderSize = 44;

// The complete WAV file image of a key's tone: 8-bit unsigned mono PCM,
// 800 samples, nothing after the data chunk.
QByteArray toneClip(const DtmfKey &key);

// Writes every key's clip to dir as <name>.wav. Returns the failures, if any.
QString writeToneClips(const QString &dir);

} // namespace tonegen
