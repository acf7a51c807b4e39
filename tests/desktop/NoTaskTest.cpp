/*
 * Drives the HideForm flag of TNoTask against a fake window system and checks which window is
 * hidden or shown. A write looks up the process's own window by the application's title and, if
 * there is one, applies the flag to it. How that happens depends on the window: the application's
 * own goes through the application, another Qt widget through Qt, and one known only to the window
 * system through ShowWindow.
 */
#include "desktop/NoTask.h"
#include "framework/forms/Application.h"
#include "platform/desktop/WinUser.h"
#include "platform/desktop/testing/FakeWindowSystem.h"
#include "tests/support/ScopedApplication.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using State = FakeWindowSystem::State;

// Ids far above those of the offscreen platform's own windows.
constexpr HWND Foreign = 0x7001;
// In decimal this is 28674, the number in the ShowWindow lines expected below.
constexpr HWND Own = 0x7002;

class NoTaskTest : public ::testing::Test {
protected:
    NoTaskTest() { app.SetTitle("Voxaline"); }

    FakeWindowSystem desktop;
    TApplication app{"/usr/bin/voxaline"};
    const ScopedApplication scoped{&app};
    // Declared last, so it is created after the application and destroyed before it.
    TNoTask noTask;
};

} // namespace

TEST_F(NoTaskTest, EveryWriteAndLoadedApplyTheFlagToOurOwnWindowOnly)
{
    // A running copy's window with the same title, listed first.
    desktop.add({.id = Foreign, .title = "Voxaline"});
    desktop.add({.id = Own, .title = "Voxaline", .own = true});
    // A second argument of 0 leaves the window withdrawn, and 9 brings it back to normal. Repeated
    // writes are listed because an equal value is applied again, not skipped.
    const struct {
        const char *step;
        std::function<void()> run;
        std::string command;
        State state;
    } steps[] = {
        {"write true", [&] { noTask.SetHideForm(true); }, "ShowWindow(28674,0)", State::Withdrawn},
        {"write true again", [&] { noTask.SetHideForm(true); }, "ShowWindow(28674,0)",
         State::Withdrawn},
        {"Loaded", [&] { noTask.Loaded(); }, "ShowWindow(28674,0)", State::Withdrawn},
        {"write false", [&] { noTask.SetHideForm(false); }, "ShowWindow(28674,9)", State::Normal},
        {"write false again", [&] { noTask.SetHideForm(false); }, "ShowWindow(28674,9)",
         State::Normal},
    };
    for (const auto &s : steps) {
        // Cleared for each step, so the comparison proves exactly one lookup followed by one
        // command.
        desktop.calls.clear();
        s.run();
        EXPECT_EQ(desktop.calls, (std::vector<std::string>{"findOwnWindow(Voxaline)", s.command}))
            << s.step;
        EXPECT_EQ(desktop.window(Own)->state, s.state) << s.step;
        EXPECT_EQ(desktop.window(Foreign)->state, State::Normal) << s.step;
    }
}

TEST_F(NoTaskTest, NoWindowWithTheTitleChangesNothing)
{
    desktop.add({.id = Own, .title = "Something else", .own = true});
    noTask.SetHideForm(true);
    EXPECT_EQ(desktop.calls, std::vector<std::string>{"findOwnWindow(Voxaline)"});
    EXPECT_EQ(desktop.window(Own)->state, State::Normal);
}

TEST_F(NoTaskTest, TheApplicationWindowStaysInStepWithTheApplication)
{
    desktop.add({.id = HWND(app.Handle()->winId()), .title = "Voxaline", .own = true});
    noTask.SetHideForm(true);
    EXPECT_FALSE(app.handleVisible()); // so the loop does not map it
    EXPECT_FALSE(app.Handle()->isVisible());
    noTask.SetHideForm(false);
    EXPECT_TRUE(app.handleVisible());
    // Searching backwards from position 0 can match only at the start, so this asserts that no
    // call begins with ShowWindow.
    for (const std::string &call : desktop.calls)
        EXPECT_EQ(call.rfind("ShowWindow", 0), std::string::npos) << call;
}

TEST_F(NoTaskTest, AnotherOwnWindowIsHiddenAndShownThroughQt)
{
    QWidget window;
    window.setWindowTitle("Voxaline");
    window.show();
    desktop.add({.id = HWND(window.winId()), .title = "Voxaline", .own = true});
    noTask.SetHideForm(true);
    EXPECT_FALSE(window.isVisible());
    noTask.SetHideForm(false);
    EXPECT_TRUE(window.isVisible());
}
