#include "app/Startup.h"
#include "app/ToneChoice.h"
#include "app/aboutu.h"
#include "app/mainU.h"
#include "desktop/Just1_32.h"
#include "framework/forms/Application.h"
#include "framework/forms/Form.h"
#include "platform/SoundOutput.h"
#include "platform/process/StartupMarks.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

void startVoxaline()
{
    // The guard's start-up is the last before the program's own steps.
    Just1_32_Initialization();

    Application->Initialize();
    // Set before the keypad window is built: its taskbar-button hider looks
    // up the application window by this title.
    Application->SetTitle(QStringLiteral("Voxaline"));
    // The name trays list the icon by, and the menu entry the desktop
    // matches the windows with.
    QCoreApplication::setApplicationName(QStringLiteral("Voxaline"));
    QGuiApplication::setDesktopFileName(QStringLiteral(VOX_APP_ID));
    Application->CreateForm(frmMain);
    // The keys keep the clips their layout gave them unless other tones are
    // chosen.
    if (toneSettingsInUse().set != ToneSettings::Set::Recorded)
        frmMain->UseToneClips(toneSettingsInUse());
    markStartup("keypad built");
    Application->CreateForm(frmAbout);
    markStartup("About built");
    // Connect to the sound server now rather than on the first key press.
    SoundOutput::current().warmUp();
}

void keepKeypadInTray()
{
    Application->ShowMainForm = false;
    // Trays tell no one when they take an icon: look a few times a second.
    constexpr int Looks = 25;
    constexpr int LookMs = 200;
    auto *look = new QTimer(frmMain);
    look->setInterval(LookMs);
    QObject::connect(look, &QTimer::timeout, frmMain, [look, left = Looks]() mutable {
        if (frmMain->TaskIcon->InTray()) {
            look->deleteLater();
            return;
        }
        if (--left == 0) {
            look->deleteLater();
            frmMain->Show();
        }
    });
    look->start();
}
