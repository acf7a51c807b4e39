// The program's start-up and halt, run as main() runs them in a child
// process, with what they do to the desktop written to one journal.
#include "app/Startup.h"
#include "app/aboutu.h"
#include "app/mainU.h"
#include "framework/core/ExitList.h"
#include "framework/forms/Application.h"
#include "platform/desktop/testing/FakeKernel.h"
#include "platform/desktop/testing/FakeNotificationArea.h"
#include "platform/desktop/testing/FakeWindowSystem.h"
#include "platform/testing/RecordingSoundOutput.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> &journal()
{
    // Never destroyed: it is printed after the static objects are gone.
    static auto *entries = new std::vector<std::string>;
    return *entries;
}

void note(const std::string &entry)
{
    journal().push_back(entry);
}

// Written when the process ends, after the exit list has run.
void printJournal()
{
    std::string line = "journal:";
    for (const std::string &entry : journal())
        line += " " + entry + ";";
    std::fprintf(stderr, "%s end\n", line.c_str());
}

QString nameOf(HWND window)
{
    if (Application && Application->Handle()->internalWinId() == WId(window))
        return QStringLiteral("application window");
    QWidget *w = QWidget::find(WId(window));
    return w ? w->objectName() : QStringLiteral("unknown window");
}

// A logged call "Function(a,b)" as its name and its arguments.
std::pair<std::string, std::vector<std::string>> splitCall(const std::string &call)
{
    const std::size_t open = call.find('(');
    if (open == std::string::npos || call.back() != ')')
        return {call, {}};
    std::vector<std::string> args(1);
    for (const char c : call.substr(open + 1, call.size() - open - 2)) {
        if (c == ',')
            args.emplace_back();
        else
            args.back() += c;
    }
    return {call.substr(0, open), args};
}

// The test doubles of the desktop services, installed until the process
// ends, with their calls worded into the journal: a program file without
// ".EXE", whose mutex another copy may hold; the program's own application
// window and none of other programs; no tray.
void installJournalDoubles(bool secondCopy)
{
    auto *kernel = new FakeKernel;
    if (secondCopy)
        kernel->heldElsewhere.insert("voxaline");
    kernel->onCall = [](const std::string &call) {
        const auto [function, args] = splitCall(call);
        note(function == "CreateMutexA" ? function + " " + args.at(0) : function);
    };

    auto *desktop = new FakeWindowSystem;
    desktop->onCall = [desktop, built = std::set<std::string>()](const std::string &call) mutable {
        const auto [function, args] = splitCall(call);
        const auto window = [&] { return HWND(std::stoull(args.at(0))); };
        if (function == "FindWindowA") {
            note(function + " " + args.at(0));
        } else if (function == "findOwnWindow") {
            const bool found = std::any_of(
                desktop->windows.begin(), desktop->windows.end(),
                [&](const FakeWindowSystem::Window &w) { return w.own && w.title == args.at(0); });
            note("find own window " + args.at(0) + (found ? " found" : " none"));
        } else if (function == "ShowWindow") {
            note(function + " " + nameOf(window()).toStdString() + " " + args.at(1));
        } else if (function == "setSkipTaskbar") {
            // Marked once, when the window is made: that tells when a form is built.
            if (built.insert(args.at(0)).second)
                note(nameOf(window()).toStdString() + " built");
        }
    };

    auto *tray = new FakeNotificationArea;
    tray->inTray = false;
    tray->onCall = [](const FakeNotificationArea::Call &call) {
        static const char *const names[] = {"NIM_ADD", "NIM_MODIFY", "NIM_DELETE"};
        note(std::string("Shell_NotifyIconA ") + (call.message < 3 ? names[call.message] : "?"));
    };
}

// main() with a journal: the framework's start-up, the program's, and for
// a first copy the message loop, told to end at once; then the halt.
void runProgram(bool secondCopy)
{
    // Installed until the process ends.
    installJournalDoubles(secondCopy);
    auto *sound = new RecordingSoundOutput;
    SoundOutput::install(sound);
    std::atexit(printJournal);
    InitProc = [] {
        note(std::string("Initialize, title ") +
             (Application->Title() == QLatin1String("Voxaline") ? "Voxaline" : "provisional"));
    };

    int argc = 1;
    char arg0[] = "voxaline";
    char *argv[] = {arg0, nullptr};
    FrameworkStartup(argc, argv);
    static_cast<FakeWindowSystem &>(WindowSystem::current())
        .add({.id = HWND(Application->Handle()->winId()), .title = "Voxaline", .own = true});
    QObject::connect(Application, &QObject::destroyed, [] { note("application destroyed"); });
    startVoxaline();
    QObject::connect(frmMain, &QObject::destroyed, [] { note("frmMain destroyed"); });
    QObject::connect(frmAbout, &QObject::destroyed, [] { note("frmAbout destroyed"); });
    note(std::string("main window ") + (Application->MainForm() == frmMain ? "frmMain" : "other") +
         ", frmAbout " + (frmAbout->isVisible() ? "shown" : "hidden") + ", " +
         std::to_string(sound->warmUps()) + " warm-up");
    Application->Terminate();
    Application->Run();
    note(std::string("loop ended, frmMain ") + (frmMain->isVisible() ? "shown" : "hidden"));
    Halt(0);
}

} // namespace

// The order of start-up, and the exit list's run at the halt: newest first,
// so the windows (About first) go before the guard's handle, and the
// framework's finalisation comes last. A second copy ends while the keypad
// window is built, and halts without a window, a tray icon or the
// application's clean-up.
TEST(Startup, RunsItsStepsInOrderAndHaltsThroughTheExitList)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        bool secondCopy;
        const char *journal;
    } rows[] = {
        {false, "journal: CreateMutexA voxaline; Initialize, title provisional;"
                " find own window Voxaline found; find own window Voxaline found; frmMain built;"
                " Shell_NotifyIconA NIM_ADD;"
                " frmAbout built; main window frmMain, frmAbout hidden, 1 warm-up;"
                " loop ended, frmMain shown; frmAbout destroyed; Shell_NotifyIconA NIM_DELETE;"
                " frmMain destroyed; CloseHandle; application destroyed; end"},
        {true, "journal: CreateMutexA voxaline; CloseHandle; Initialize, title provisional;"
               " find own window Voxaline found; application destroyed; end"},
    };
    for (const auto &row : rows)
        EXPECT_EXIT(runProgram(row.secondCopy), ::testing::ExitedWithCode(0), row.journal)
            << (row.secondCopy ? "second copy" : "first copy");
}
