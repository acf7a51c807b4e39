#include "tools/tonegen/DtmfTones.h"
#include "platform/WavImage.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <numbers>

namespace tonegen {

namespace {

// The row tone is loudest on the top row and falls row by row, while the
// column tone stays about level, as on the recordings these clips replace.
// On the bottom row the column tone is the louder one; exchanges refuse a
// tone pair whose column tone is more than 4 dB above its row tone, so the
// row tones of 0 and # are raised to keep that gap under 3.5 dB (the
// recordings' 0 was 4.6 dB apart and a strict receiver did not hear it).
const QList<DtmfKey> keys = {
    {'1', "1", 697, 1209, 12.6, 9.4}, {'2', "2", 697, 1336, 13.2, 8.3},
    {'3', "3", 697, 1477, 13.4, 7.9}, {'4', "4", 770, 1209, 10.1, 9.1},
    {'5', "5", 770, 1336, 10.4, 9.2}, {'6', "6", 770, 1477, 11.2, 7.9},
    {'7', "7", 852, 1209, 8.0, 8.8},  {'8', "8", 852, 1336, 7.8, 8.9},
    {'9', "9", 852, 1477, 8.2, 8.0},  {'*', "star", 941, 1209, 5.4, 7.9},
    {'0', "0", 941, 1336, 6.3, 9.3},  {'#', "hash", 941, 1477, 5.5, 8.2},
};

// Fixed starting phases: the clip starts mid-wave, at full level, so a
// playback has no silent lead-in.
constexpr double LowPhase = std::numbers::pi / 4;
constexpr double HighPhase = 3 * std::numbers::pi / 4;

} // namespace

const QList<DtmfKey> &dtmfKeys()
{
    return keys;
}

const DtmfKey *findDtmfKey(char symbol)
{
    for (const DtmfKey &key : keys) {
        if (key.symbol == symbol)
            return &key;
    }
    return nullptr;
}

QByteArray toneClip(const DtmfKey &key)
{
    QByteArray out;
    out.reserve(WavHeaderSize + SampleCount);
    const WavFormat format{1, SampleRate, 8}; // mono, 8-bit unsigned
    for (std::byte b : wavHeader(format, SampleCount))
        out.append(char(b));

    const double step = 2 * std::numbers::pi / SampleRate;
    for (int n = 0; n < SampleCount; ++n) {
        const double value = 128 + key.lowAmplitude * std::sin(step * key.lowHz * n + LowPhase) +
                             key.highAmplitude * std::sin(step * key.highHz * n + HighPhase);
        out.append(char(std::lround(value)));
    }
    return out;
}

QString writeToneClips(const QString &dir)
{
    QString errors;
    if (!QDir().mkpath(dir))
        return QStringLiteral("cannot create %1\n").arg(dir);
    for (const DtmfKey &key : keys) {
        QFile file(QDir(dir).filePath(QString::fromLatin1(key.name) + QStringLiteral(".wav")));
        const QByteArray clip = toneClip(key);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(clip) != clip.size())
            errors += QStringLiteral("cannot write %1\n").arg(file.fileName());
    }
    return errors;
}

} // namespace tonegen
