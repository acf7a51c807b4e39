#pragma once

#include "sound/DialString.h"

#include <QByteArrayList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// What the program was asked to do by its arguments:
//   voxaline                     start (or bring the running copy forward)
//   voxaline NUMBER | tel:URI    the same, and dial it
//   voxaline --show [NUMBER]     start, or bring the running copy's keypad
//                                to the front even from the tray (launchers)
//   voxaline --unload            end the running copy
//   voxaline --wav FILE NUMBER   write the number's tones to FILE ("-":
//                                standard output); no window, no sound
//   voxaline --autostart on|off  start at login, or no longer; no window
//   voxaline --at-login          a start at login (the autostart entry's)
//   voxaline --settings          start, and open the settings window (in
//                                the running copy, if there is one)
//   voxaline --help | --version
// and, for the run they start or the WAV file, the tone options (--tones,
// --level, --twist, --tone-ms, --pause-ms, --output) over the user's settings.
// Several NUMBER arguments are one number, as if written with blanks. Qt's
// own options (-platform, -display, -style, …) are left for Qt.
struct CommandLine {
    enum Action { Start, Help, Version, Unload, WriteWav, SetAutostart, Refuse };
    Action action = Start;
    bool show = false;      // Start: the keypad comes to the front, hidden or not
    bool atLogin = false;   // Start: started by the autostart entry
    bool settings = false;  // Start: open the settings window
    bool autostart = false; // SetAutostart: on or off
    QList<DialStep> steps;  // what to dial; empty for none
    QString wavFile;        // for people to read
    QByteArray wavPath;     // the file name byte for byte as given
    // The tone options given, as (setting name, value), checked; in order.
    QList<QPair<QString, QString>> toneOptions;
    QString error; // why the arguments are refused
};

// arguments: without the program's name. readNumber reads a NUMBER argument
// (the user's prefix applies); it is called only when there is one.
// rawArguments: the same arguments as the system gave them, for a file name
// that is not UTF-8; without them, the names are encoded from arguments.
CommandLine readCommandLine(const QStringList &arguments,
                            const std::function<DialString(const QString &)> &readNumber,
                            const QByteArrayList &rawArguments = {});

// An argument as an error message quotes it: at most QuoteLength characters,
// the end of a longer one given as an ellipsis.
inline constexpr qsizetype QuoteLength = 60;
QString quotedArgument(const QString &argument);

QString usageText();
// The program's version line, as the About window shows it.
QString versionLine();
