#pragma once

#include "sound/DialString.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// What the program was asked to do by its arguments:
//   voxaline                     start (or bring the running copy forward)
//   voxaline NUMBER | tel:URI    the same, and dial it
//   voxaline --wav FILE NUMBER   write the number's tones to FILE ("-":
//                                standard output); no window, no sound
//   voxaline --settings          start, and open the settings window (in
//                                the running copy, if there is one)
//   voxaline --help
// and, for the run they start or the WAV file, the tone options (--tones,
// --level, --twist, --tone-ms, --pause-ms, --output) over the user's settings.
// Several NUMBER arguments are one number, as if written with blanks. Qt's
// own options (-platform, -display, -style, …) are left for Qt.
struct CommandLine {
    enum Action { Start, Help, WriteWav, Refuse };
    Action action = Start;
    QList<DialStep> steps; // what to dial; empty for none
    QString wavFile;
    bool settings = false; // Start: open the settings window
    // The tone options given, as (setting name, value), checked; in order.
    QList<QPair<QString, QString>> toneOptions;
    QString error; // why the arguments are refused
};

// arguments: without the program's name. readNumber reads a NUMBER argument
// (the user's prefix applies); it is called only when there is one.
CommandLine readCommandLine(const QStringList &arguments,
                            const std::function<DialString(const QString &)> &readNumber);

QString usageText();
