// Voxaline: dials a telephone by sound.
#include "app/aboutu.h"
#include "app/mainU.h"
#include "desktop/DesktopClasses.h"
#include "desktop/Just1_32.h"
#include "framework/Application.h"
#include "framework/Buttons.h"
#include "framework/ExitList.h"
#include "framework/Form.h"
#include "platform/SoundOutput.h"
#include "sound/Sndbtn.h"

int main(int argc, char **argv)
{
    // The framework and its classes first; the single-instance guard's
    // start-up is the last before the program's own steps.
    FrameworkStartup(argc, argv);
    registerControlClasses();
    registerFormClasses();
    registerSoundClasses();
    registerDesktopClasses();
    Just1_32_Initialization();

    Application->Initialize();
    Application->SetTitle(QStringLiteral("Voxaline"));
    Application->CreateForm(frmMain);
    Application->CreateForm(frmAbout);
    // Connect to the sound server now rather than on the first key press.
    soundOutput().warmUp();
    Application->Run();
    Halt(0);
}
