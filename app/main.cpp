// Voxaline: dials a telephone by sound.
#include "app/CommandLine.h"
#include "app/Dialler.h"
#include "app/Dialling.h"
#include "app/SettingsWindow.h"
#include "app/Startup.h"
#include "app/ToneChoice.h"
#include "app/mainU.h"
#include "desktop/InstanceChannel.h"
#include "framework/core/ExitList.h"
#include "framework/forms/Application.h"
#include "platform/StartupMarks.h"

#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    markStartup("main");
    // The arguments are read before anything else, so that a refused number
    // or a WAV file needs no display and touches no running copy.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine command = readCommandLine(arguments, readDialText);
    // The user's tone settings, and the options over them for this run.
    const auto runToneSettings = [&command] {
        QStringList problems;
        ToneSettings tones = savedToneSettings(&problems);
        for (const QString &problem : problems)
            std::fprintf(stderr, "voxaline: %s.\n", qPrintable(problem));
        overrideToneSettings(tones, command.toneOptions);
        return tones;
    };
    switch (command.action) {
    case CommandLine::Help:
        std::fputs(qPrintable(usageText()), stdout);
        return 0;
    case CommandLine::Refuse:
        std::fprintf(stderr, "voxaline: %s.\nTry 'voxaline --help' for more.\n",
                     qPrintable(command.error));
        return 2;
    case CommandLine::WriteWav:
        if (const QString error = writeDialWav(command.wavFile, command.steps, runToneSettings());
            !error.isEmpty()) {
            std::fprintf(stderr, "voxaline: %s.\n", qPrintable(error));
            return 2;
        }
        return 0;
    case CommandLine::Start:
        break;
    }

    useToneSettings(runToneSettings());
    FrameworkStartup(argc, argv);
    markStartup("toolkit started");
    // A copy that runs already dials the number instead; it is handed over
    // as keys and pauses alone, so the running copy reads it just so.
    if (!command.steps.isEmpty())
        setHandOverMessage({HandOverMessage::Dial, dialStepsText(command.steps)});
    if (command.settings)
        setHandOverMessage({HandOverMessage::Settings, {}});
    startVoxaline();
    // Dialled once the loop has shown the keypad.
    if (!command.steps.isEmpty())
        QTimer::singleShot(0, frmMain,
                           [steps = command.steps] { frmMain->Dialler()->dial(steps); });
    if (command.settings)
        QTimer::singleShot(0, frmMain, [] { openSettingsWindow(frmMain); });
    QTimer::singleShot(0, [] { markStartup("event loop"); });
    Application->Run();
    Halt(0);
}
