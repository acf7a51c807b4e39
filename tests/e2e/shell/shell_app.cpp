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
#include "tests/e2e/shell/ShellForm.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

TShellForm *frmShell = nullptr;
int g_showPipe[2] = {-1, -1};

void onShowSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_showPipe[1], &byte, 1);
}

void showOnSignal()
{
    if (::pipe2(g_showPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_showPipe[0], QSocketNotifier::Read, Application);
    QObject::connect(notifier, &QSocketNotifier::activated, Application, [] {
        char buf[16];
        while (::read(g_showPipe[0], buf, sizeof buf) > 0) {
        }
        frmShell->Show();
    });
    struct sigaction sa = {};
    sa.sa_handler = onShowSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
}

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
    showOnSignal();
    Application->Run();
    Halt(0);
}
