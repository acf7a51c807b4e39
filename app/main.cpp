// Voxaline: dials a telephone by sound.
#include "app/Autostart.h"
#include "app/CommandLine.h"
#include "app/DialText.h"
#include "app/KeypadDialler.h"
#include "app/SettingsWindow.h"
#include "app/Startup.h"
#include "app/ToneChoice.h"
#include "app/WavFile.h"
#include "app/mainU.h"
#include "desktop/InstanceChannel.h"
#include "desktop/Just1_32.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ExitList.h"
#include "framework/forms/Application.h"
#include "platform/Messages.h"
#include "platform/process/StartupMarks.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>

namespace {
Q_LOGGING_CATEGORY(lcCommandLine, "voxaline.commandline")
} // namespace

int main(int argc, char **argv)
{
    markStartup("main");
    installProgramMessageHandler();
    // The arguments are read before anything else, so that a refused number
    // or a WAV file needs no display and touches no running copy.
    QStringList arguments;
    QByteArrayList rawArguments;
    for (int i = 1; i < argc; ++i) {
        rawArguments.append(QByteArray(argv[i]));
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    const CommandLine command = readCommandLine(arguments, readDialText, rawArguments);
    // The user's tone settings, and the options over them for this run.
    const auto runToneSettings = [&command] {
        QStringList problems;
        ToneSettings tones = savedToneSettings(&problems);
        for (const QString &problem : problems)
            qCWarning(lcCommandLine, "%s.", qUtf8Printable(problem));
        overrideToneSettings(tones, command.toneOptions);
        return tones;
    };
    switch (command.action) {
    case CommandLine::Help:
        std::fputs(qPrintable(usageText()), stdout);
        return 0;
    case CommandLine::Version:
        std::printf("%s\n", qPrintable(versionLine()));
        return 0;
    case CommandLine::Unload:
        // Needs no display: the running copy is reached through its channel.
        return unloadRunningCopy();
    case CommandLine::Refuse:
        qCCritical(lcCommandLine, "%s.\nTry 'voxaline --help' for more.",
                   qUtf8Printable(command.error));
        return 2;
    case CommandLine::WriteWav:
        if (const QString error = writeDialWav(command.wavPath, command.steps, runToneSettings());
            !error.isEmpty()) {
            qCCritical(lcCommandLine, "%s.", qUtf8Printable(error));
            return 1;
        }
        return 0;
    case CommandLine::SetAutostart: {
        // The entry names the program file itself, so it starts this copy
        // whatever PATH the session has.
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        if (const QString error = setStartsAtLogin(command.autostart, exe); !error.isEmpty()) {
            qCCritical(lcCommandLine, "%s.", qUtf8Printable(error));
            return 1;
        }
        return 0;
    }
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
    else if (command.show)
        setHandOverMessage({HandOverMessage::Present, {}});
    if (command.settings)
        setHandOverMessage({HandOverMessage::Settings, {}});
    startVoxaline();
    if (command.atLogin && startsHiddenAtLogin())
        keepKeypadInTray();
    // Dialled once the loop has shown the keypad.
    if (!command.steps.isEmpty())
        QTimer::singleShot(0, frmMain, [steps = command.steps] {
            guarded(frmMain, [&] { frmMain->Dialler()->dial(steps); });
        });
    if (command.settings)
        QTimer::singleShot(0, frmMain,
                           [] { guarded(frmMain, [] { openSettingsWindow(frmMain); }); });
    QTimer::singleShot(0, [] { markStartup("event loop"); });
    Application->Run();
    Halt(0);
}
