#pragma once

#include "sound/DialString.h"
#include "sound/ToneSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A whole number written as a WAV file with the keypad's own clips.

// The clip of the keypad key with that symbol, as the keypad window's stored
// layout holds it; read from the layout without building the window, so it
// needs no display. Empty when there is no such key.
QByteArray storedKeyClip(char symbol);

// Writes the number's tones as a WAV file, as the keypad plays them with
// settings (their tone set and pause): path is the file's name byte for
// byte, "-" for standard output. A regular file (or a new one) is written
// whole or not at all: into a file beside it that replaces it once complete,
// with the old one's permissions and (where it may) owner.
// Anything else, a device, a FIFO, a socket or what standard output is
// (/dev/stdout), is written in place and never replaced. Returns what went
// wrong, or an empty string.
QString writeDialWav(const QByteArray &path, const QList<DialStep> &steps,
                     const ToneSettings &settings = {});
