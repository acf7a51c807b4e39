/*
 * Tests how a starting program finds out that another copy is running and what it does then.
 * TPreviousInstance takes a mutex named after the program file and derives a window title from the
 * same name. TJustOne32 reads the result through the global PreviousInstance and, in a second
 * copy, acts from its constructor. The fake kernel and window system record calls as text, so
 * their order is tested too.
 */
#include "desktop/Just1_32.h"
#include "desktop/InstanceChannel.h"
#include "framework/core/ExitList.h"
#include "platform/desktop/WinBase.h"
#include "platform/desktop/testing/FakeKernel.h"
#include "platform/desktop/testing/FakeWindowSystem.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

using Calls = std::vector<std::string>;

namespace {

// Puts the process's real ending back after a test replaced it.
struct KeepEndProcess {
    // endProcess is static, so a test's replacement would otherwise stay in place and refer to
    // locals that are gone.
    ~KeepEndProcess() { TJustOne32::endProcess = saved; }
    // Saved on construction, so the object must be made before endProcess is replaced.
    std::function<void(int)> saved = TJustOne32::endProcess;
};

} // namespace

TEST(PreviousInstance, ExeTitleDropsTheLastFourCharactersWhenDotExeInCapitalsOccurs)
{
    // Search and cut are separate: a.EXE.bak contains .EXE but loses its last four characters,
    // .bak. A name in small letters does not match and leaves the new object's title empty.
    const struct {
        const char *fileName, *title;
    } cases[] = {
        {"VOXALINE.EXE", "VOXALINE"},
        {"a.EXE.bak", "a.EXE"},
        {"voxaline.exe", ""},
        {"voxaline", ""},
        {".EXE", ""},
    };
    for (const auto &c : cases) {
        TPreviousInstance p;
        p.SetExeTitle(c.fileName);
        EXPECT_EQ(p.ExeTitle(), c.title) << c.fileName;
    }
    // Without ".EXE" the title keeps what it had.
    TPreviousInstance p;
    p.SetExeTitle("VOX.EXE");
    p.SetExeTitle("other");
    EXPECT_EQ(p.ExeTitle(), "VOX");
}

TEST(PreviousInstance, TheMutexIsNamedAfterTheFileName)
{
    const std::string longName(300, 'n');
    // The file name starts after the last slash, backslash or colon and is cut to 255 characters,
    // so the name of 300 loses 45.
    const struct {
        std::string path, mutex, title;
    } cases[] = {
        {"/usr/bin/voxaline", "voxaline", ""},
        {"/opt/vox/VOXALINE.EXE", "VOXALINE.EXE", "VOXALINE"},
        {"C:\\VOX\\VOXALINE.EXE", "VOXALINE.EXE", "VOXALINE"},
        {"/tmp/x:VOX.EXE", "VOX.EXE", "VOX"},
        {"/tmp/" + longName, longName.substr(0, 255), ""},
    };
    for (const auto &c : cases) {
        FakeKernel kernel;
        kernel.modulePath = c.path;
        TPreviousInstance p;
        p.CheckRunning();
        EXPECT_EQ(kernel.calls, Calls{"CreateMutexA(" + c.mutex + ")"}) << c.path;
        EXPECT_EQ(p.ExeTitle(), c.title) << c.path;
    }
}

TEST(PreviousInstance, AnotherCopyHoldingTheMutexMakesThisOneASecondCopy)
{
    // A second copy gets a handle too, but closes it at once and leaves Mutex null. A failed call
    // does not count as another copy running.
    const struct {
        const char *what;
        bool heldElsewhere;
        std::optional<DWORD> failure;
        bool alreadyRunning, holdsMutex;
        Calls calls;
    } cases[] = {
        {"first copy", false, {}, false, true, {"CreateMutexA(voxaline)"}},
        {"second copy", true, {}, true, false, {"CreateMutexA(voxaline)", "CloseHandle(1)"}},
        {"no mutex at all", false, ERROR_ACCESS_DENIED, false, false, {"CreateMutexA(voxaline)"}},
    };
    for (const auto &c : cases) {
        FakeKernel kernel;
        if (c.heldElsewhere)
            kernel.heldElsewhere.insert("voxaline");
        kernel.failWith = c.failure;
        TPreviousInstance p;
        p.CheckRunning();
        EXPECT_EQ(p.AlreadyRunning, c.alreadyRunning) << c.what;
        EXPECT_EQ(p.Mutex != nullptr, c.holdsMutex) << c.what;
        EXPECT_EQ(kernel.holds("voxaline"), c.holdsMutex) << c.what;
        EXPECT_EQ(kernel.calls, c.calls) << c.what;
    }
}

TEST(PreviousInstance, FinalisationClosesTheHeldHandleOnce)
{
    // The first copy listens for later starts in the runtime folder.
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir().mkdir(tmp.filePath("runtime")));
    ::chmod(tmp.filePath("runtime").toUtf8().constData(), 0700);
    const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR");
    // Set first, because initialisation starts the listener whose socket goes into this folder.
    qputenv("XDG_RUNTIME_DIR", tmp.filePath("runtime").toUtf8());

    FakeKernel kernel;
    Just1_32_Initialization();
    ASSERT_NE(PreviousInstance, nullptr);
    EXPECT_TRUE(kernel.holds("voxaline"));
    ASSERT_NE(InstanceChannel, nullptr);
    EXPECT_TRUE(InstanceChannel->isListening());
    RunExitProcs();
    Just1_32_Finalization();
    EXPECT_EQ(InstanceChannel, nullptr);
    EXPECT_TRUE(QDir(tmp.filePath("runtime")).isEmpty()) << "the channel's socket was left";
    qputenv("XDG_RUNTIME_DIR", oldXdg);
    EXPECT_FALSE(kernel.holds("voxaline"));
    // There is one CloseHandle for both ending steps together, so the handle is not closed twice.
    EXPECT_EQ(kernel.calls, (Calls{"CreateMutexA(voxaline)", "CloseHandle(1)"}));
    // Finalisation leaves the object itself, so it is deleted here and the global cleared.
    delete PreviousInstance;
    PreviousInstance = nullptr;
}

TEST(JustOne32, ASecondCopyRetitlesBringsForwardAndEnds)
{
    using State = FakeWindowSystem::State;
    // Both windows are titled VOX. The first search finds window 1, which gets another title so
    // that the second search meets window 2, the running copy's. That one is restored with
    // ShowWindow code 9 (SW_RESTORE) when minimised and brought to the top otherwise. With an
    // empty title no search is made, but the copy still ends.
    const struct {
        const char *what;
        bool alreadyRunning;
        const char *fileName;
        State secondState;
        Calls calls;
        int ends;
    } cases[] = {
        {"first copy", false, "VOX.EXE", State::Normal, {}, 0},
        {"second copy",
         true,
         "VOX.EXE",
         State::Normal,
         {"FindWindowA(VOX)", "SetWindowTextA(1,Already Loaded)", "FindWindowA(VOX)", "IsIconic(2)",
          "BringWindowToTop(2)"},
         1},
        {"second copy, running one minimised",
         true,
         "VOX.EXE",
         State::Iconic,
         {"FindWindowA(VOX)", "SetWindowTextA(1,Already Loaded)", "FindWindowA(VOX)", "IsIconic(2)",
          "ShowWindow(2,9)"},
         1},
        {"second copy without a title", true, "voxaline", State::Normal, {}, 1},
    };
    KeepEndProcess keep;
    for (const auto &c : cases) {
        FakeWindowSystem desktop;
        desktop.add({.id = 1, .title = "VOX"});
        desktop.add({.id = 2, .title = "VOX", .state = c.secondState});
        TPreviousInstance previous;
        previous.SetExeTitle(c.fileName);
        previous.AlreadyRunning = c.alreadyRunning;
        PreviousInstance = &previous;
        std::vector<int> ends;
        TJustOne32::endProcess = [&](int code) { ends.push_back(code); };

        TJustOne32 guard;
        EXPECT_EQ(desktop.calls, c.calls) << c.what;
        // The expected list holds c.ends zeros, so the exit code is checked along with the count.
        EXPECT_EQ(ends, std::vector<int>(std::size_t(c.ends), 0)) << c.what;
        PreviousInstance = nullptr;
    }
}

TEST(JustOne32, ASecondCopyThatFindsNothingStillEnds)
{
    FakeWindowSystem desktop;
    TPreviousInstance previous;
    previous.SetExeTitle("VOX.EXE");
    previous.AlreadyRunning = true;
    PreviousInstance = &previous;
    int ends = 0;
    KeepEndProcess keep;
    TJustOne32::endProcess = [&](int) { ++ends; };
    TJustOne32 guard;
    // The second search is made even when the first found no window to retitle.
    EXPECT_EQ(desktop.calls, (Calls{"FindWindowA(VOX)", "FindWindowA(VOX)"}));
    EXPECT_EQ(ends, 1);
    PreviousInstance = nullptr;
}
