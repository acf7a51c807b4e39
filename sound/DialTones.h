#pragma once

#include "platform/SoundOutput.h"
#include "sound/DialString.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

// The sound of a whole number as one WAV image, as the keypad plays it: each
// key's own clip, the silence the sound output keeps between two tones
// (gap), and DialPauseMs of silence for each
// pause.
struct DialTones {
    QByteArray image;
    QString error; // empty when the image was made

    bool ok() const { return error.isEmpty(); }
};

// clipOf gives the WAV image of a key's clip by its symbol. The clips must be
// PCM of one format, which the image takes.
DialTones dialTonesImage(const QList<DialStep> &steps,
                         const std::function<QByteArray(char symbol)> &clipOf,
                         std::chrono::milliseconds gap = SoundGap);
