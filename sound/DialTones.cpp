/*
 * Joins the clips of a dialled number into one WAV image in two passes over the steps. The first
 * fetches and checks one clip for each distinct key and fixes the common format; the second lays
 * tones and silence end to end in that format. The image is filled last, so a result with an error
 * carries no bytes.
 */
#include "sound/DialTones.h"

#include "platform/SoundOutput.h"
#include "platform/WavImage.h"

#include <QMap>

namespace {

// Silence of the given length in the format: the zero line of 8-bit samples
// is 128, of 16-bit ones 0.
QByteArray silence(const WavFormat &format, std::chrono::milliseconds length)
{
    // Multiplied in 64 bits before the division, which drops a part of a frame: 50 ms at 11025 Hz
    // gives 551 frames, not 551.25. Whole frames keep the samples that follow aligned.
    const auto frames = qsizetype(qint64(format.sampleRate) * length.count() / 1000);
    return QByteArray(frames * qsizetype(format.frameBytes()),
                      format.bitsPerSample == 8 ? char(0x80) : char(0));
}

} // namespace

DialTones dialTonesImage(const QList<DialStep> &steps,
                         const std::function<QByteArray(char symbol)> &clipOf,
                         std::chrono::milliseconds gap)
{
    DialTones result;
    // Each key's clip once, checked, in the format of the first.
    QMap<char, QByteArray> clips;
    QMap<char, WavImage> sounds;
    WavFormat format;
    for (const DialStep &step : steps) {
        if (step.kind != DialStep::Key || clips.contains(step.symbol))
            continue;
        const QByteArray &clip = clips[step.symbol] = clipOf(step.symbol);
        const WavImage wav = parseWavImage(clip.constData(), std::size_t(clip.size()));
        const QString symbol = QChar::fromLatin1(step.symbol);
        if (!wav.ok()) {
            result.error = QStringLiteral("The clip of %1 is not a sound: %2")
                               .arg(symbol, QString::fromLatin1(wavErrorText(wav.error)));
            return result;
        }
        if (sounds.isEmpty())
            format = wav.format;
        else if (wav.format != format) {
            result.error =
                QStringLiteral("The clip of %1 differs in format from the others").arg(symbol);
            return result;
        }
        sounds.insert(step.symbol, wav);
    }
    // Reached with no steps or with pauses alone: without a clip there is no format to write
    // silence in.
    if (sounds.isEmpty()) {
        result.error = QStringLiteral("There is nothing to dial");
        return result;
    }

    QByteArray samples;
    bool afterTone = false;
    for (const DialStep &step : steps) {
        if (step.kind == DialStep::Pause) {
            samples += silence(format, std::chrono::milliseconds(DialPauseMs));
            // A pause takes the place of the gap: "1,2" gives tone, 2000 ms, tone, while "12"
            // gives tone, gap, tone. Nothing follows the last tone.
            afterTone = false;
            continue;
        }
        if (afterTone)
            samples += silence(format, gap);
        const WavImage &wav = sounds[step.symbol];
        samples.append(reinterpret_cast<const char *>(wav.samples.data()),
                       qsizetype(wav.samples.size()));
        afterTone = true;
    }
    // The header states the length of the samples in bytes, so it has to wait until they are
    // complete.
    for (std::byte b : wavHeader(format, std::uint32_t(samples.size())))
        result.image.append(char(b));
    result.image += samples;
    return result;
}
