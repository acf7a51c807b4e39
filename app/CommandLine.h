#pragma once

#include "sound/DialString.h"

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
//   voxaline --help | --version
// Several NUMBER arguments are one number, as if written with blanks. Qt's
// own options (-platform, -display, -style, …) are left for Qt.
struct CommandLine {
    enum Action { Start, Help, Version, Unload, WriteWav, Refuse };
    Action action = Start;
    bool show = false;     // Start: the keypad comes to the front, hidden or not
    QList<DialStep> steps; // what to dial; empty for none
    QString wavFile;
    QString error; // why the arguments are refused
};

// arguments: without the program's name. readNumber reads a NUMBER argument
// (the user's prefix applies); it is called only when there is one.
CommandLine readCommandLine(const QStringList &arguments,
                            const std::function<DialString(const QString &)> &readNumber);

QString usageText();
// The program's version line, as the About window shows it.
QString versionLine();
