// The program's start-up and halt, run as main() runs them in a child
// process, with what they do to the desktop written to one journal.
#include "app/Startup.h"
#include "app/aboutu.h"
#include "app/mainU.h"
#include "framework/Application.h"
#include "framework/ExitList.h"
#include "platform/RecordingSoundOutput.h"
#include "platform/desktop/Kernel.h"
#include "platform/desktop/NotificationArea.h"
#include "platform/desktop/WinBase.h"
#include "platform/desktop/WindowSystem.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>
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

// A program file without ".EXE", whose mutex another copy may hold.
class JournalKernel final : public Kernel {
public:
    explicit JournalKernel(bool heldElsewhere)
        : m_heldElsewhere(heldElsewhere), m_previous(install(this))
    {
    }
    ~JournalKernel() override { install(m_previous); }

    std::optional<std::string> moduleFileName() override { return "/usr/bin/voxaline"; }
    MutexResult createMutex(const char *name) override
    {
        note(std::string("CreateMutexA ") + name);
        return {reinterpret_cast<HANDLE>(1),
                m_heldElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS};
    }
    bool closeHandle(HANDLE) override
    {
        note("CloseHandle");
        return true;
    }

private:
    bool m_heldElsewhere;
    Kernel *m_previous;
};

QString nameOf(HWND window)
{
    if (Application && Application->Handle()->internalWinId() == WId(window))
        return QStringLiteral("application window");
    QWidget *w = QWidget::find(WId(window));
    return w ? w->objectName() : QStringLiteral("unknown window");
}

// The program's own windows are Qt's; other programs' windows there are none.
class JournalWindows final : public WindowSystem {
public:
    JournalWindows() : m_previous(install(this)) {}
    ~JournalWindows() override { install(m_previous); }

    HWND findWindow(const char *title) override
    {
        note(std::string("FindWindowA ") + title);
        return 0;
    }
    HWND findOwnWindow(const char *title) override
    {
        HWND found = 0;
        if (Application && Application->Title() == QString::fromUtf8(title))
            found = HWND(Application->Handle()->winId());
        note(std::string("find own window ") + title + (found ? " found" : " none"));
        return found;
    }
    bool setWindowText(HWND, const char *) override { return false; }
    bool showWindow(HWND window, int command) override
    {
        note("ShowWindow " + nameOf(window).toStdString() + " " + std::to_string(command));
        return true;
    }
    bool isIconic(HWND) override { return false; }
    bool bringWindowToTop(HWND) override { return false; }
    std::optional<POINT> cursorPos() override { return POINT{}; }
    // Marked once, when the window is made: that tells when a form is built.
    bool setSkipTaskbar(HWND window) override
    {
        if (m_marked.insert(window).second)
            note(nameOf(window).toStdString() + " built");
        return true;
    }

private:
    WindowSystem *m_previous;
    std::set<HWND> m_marked;
};

class JournalTray final : public NotificationArea {
public:
    JournalTray() : m_previous(install(this)) {}
    ~JournalTray() override { install(m_previous); }

    bool notifyIcon(DWORD message, const NOTIFYICONDATAA &) override
    {
        static const char *const names[] = {"NIM_ADD", "NIM_MODIFY", "NIM_DELETE"};
        note(std::string("Shell_NotifyIconA ") + (message < 3 ? names[message] : "?"));
        return true;
    }

private:
    NotificationArea *m_previous;
};

// main() with a journal: the framework's start-up, the program's, and for
// a first copy the message loop, told to end at once; then the halt.
void runProgram(bool secondCopy)
{
    // Installed until the process ends.
    new JournalKernel(secondCopy);
    new JournalWindows;
    new JournalTray;
    auto *sound = new RecordingSoundOutput;
    installSoundOutput(sound);
    std::atexit(printJournal);
    InitProc = [] {
        note(std::string("Initialize, title ") +
             (Application->Title() == QLatin1String("Voxaline") ? "Voxaline" : "provisional"));
    };

    int argc = 1;
    char arg0[] = "voxaline";
    char *argv[] = {arg0, nullptr};
    FrameworkStartup(argc, argv);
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
