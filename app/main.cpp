// Voxaline: dials a telephone by sound.
#include "app/Startup.h"
#include "framework/Application.h"
#include "framework/ExitList.h"

int main(int argc, char **argv)
{
    FrameworkStartup(argc, argv);
    startVoxaline();
    Application->Run();
    Halt(0);
}
