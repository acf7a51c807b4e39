#pragma once

#include "sound/ToneSettings.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TSndBitBtn;

// The tone settings of the user, in the group [tones] of
// ~/.config/voxaline/voxaline.conf (under $XDG_CONFIG_HOME when set), beside
// [dialling]:
//   set=recorded|standard  level=-9  twist=0  toneMs=72.6  pauseMs=55
//   output=SINK
// A setting that cannot be used keeps its default; problems gets one line
// for each, naming the setting. With no [tones] group every setting is its
// default, and the keys keep their recorded clips.
ToneSettings savedToneSettings(QStringList *problems = nullptr);
// Writes every setting into [tones]; false, with why, when the file cannot be
// written.
bool saveToneSettings(const ToneSettings &settings, QString *why = nullptr);

// Settings given by name and text (from the command line) over settings;
// the first that cannot be used says why and leaves settings as they were.
QString overrideToneSettings(ToneSettings &settings,
                             const QList<QPair<QString, QString>> &overrides);

// The settings this run plays with: the sound output's gap and sink follow
// them (a sink that is gone is told once on stderr), and so do the clips of
// keys given to useToneClips.
void useToneSettings(const ToneSettings &settings);
const ToneSettings &toneSettingsInUse();

// The clip a key plays with these settings: its recorded clip, or the
// standard tone pair. Empty for a symbol that is no key.
QByteArray toneClip(char symbol, const ToneSettings &settings);

// Gives each key (by the symbol of its caption's mnemonic, or of its place
// in keypad, "123456789*0#") the clip of settings.
void useToneClips(const QList<TSndBitBtn *> &keypad, const QList<TSndBitBtn *> &twins,
                  const ToneSettings &settings);
