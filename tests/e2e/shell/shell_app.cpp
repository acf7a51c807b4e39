// A program with one window, started and ended the way the real program is,
// for the end-to-end checks of shell_e2e.sh:
//   shell_app [--free-on-close]
// It prints "pid P app A found F form W" once its window exists (A the
// application window, F what FindWindowA found by the title). SIGUSR1 shows
// the window (whether or not Qt knows it was hidden).
#include "framework/core/ClassRegistry.h"
#include "framework/core/ExitList.h"
#include "framework/forms/Application.h"
#include "platform/desktop/WinUser.h"
#include "platform/process/SignalWatch.h"
#include "tests/e2e/shell/ShellForm.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

TShellForm *frmShell = nullptr;

} // namespace

void TShellForm::FormCreate(QObject *)
{
    const QByteArray title = Application->Title().toUtf8();
    const HWND found = FindWindowA(nullptr, title.constData());
    ShowWindow(found, SW_HIDE);
    Application->setHandleVisible(false);
    std::printf("pid %d app %lu found %lu form %lu\n", int(::getpid()),
                static_cast<unsigned long>(Application->Handle()->winId()),
                static_cast<unsigned long>(found), static_cast<unsigned long>(winId()));
    std::fflush(stdout);
}

void TShellForm::FormClose(QObject *, TCloseAction &action)
{
    if (freeOnClose) {
        action = caFree;
        return;
    }
    action = caNone;
    Hide();
}

int main(int argc, char **argv)
{
    TShellForm::freeOnClose = argc > 1 && std::strcmp(argv[1], "--free-on-close") == 0;
    FrameworkStartup(argc, argv);
    RegisterClass<TShellForm>();
    Application->Initialize();
    Application->SetTitle(QStringLiteral("Shell Probe"));
    Application->CreateForm(frmShell);
    watchSignals({SIGUSR1}, Application, [] { guarded(nullptr, [] { frmShell->Show(); }); });
    Application->Run();
    Halt(0);
}
