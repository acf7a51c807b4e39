/*
 * Checks the application object's title, its handling of errors in the message loop, and the list
 * of procedures run at exit. Run adds its own clean-up to that list, which links the two parts.
 */
#include "framework/forms/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ExitList.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Application, ProvisionalTitleFromTheProgramFile)
{
    // The title is the file name up to its first dot. A name with a dot gets a capital and then
    // small letters, as MyProg.tar.gz gives Myprog; one without is left alone.
    const struct {
        const char *path, *title;
    } cases[] = {
        {"/opt/x/VOXALINE.EXE", "Voxaline"},
        {"/usr/bin/voxaline", "voxaline"},
        {"C.D.exe", "C"},
        {"/home/u/MyProg.tar.gz", "Myprog"},
        {"x", "x"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TApplication::provisionalTitle(c.path), c.title) << c.path;
}

TEST(Application, TitleIsTheApplicationWindowText)
{
    TApplication app("/usr/bin/voxaline");
    EXPECT_EQ(app.Title(), "voxaline");
    app.SetTitle("Voxaline");
    EXPECT_EQ(app.Handle()->windowTitle(), "Voxaline");
    app.SetTitle(QString(300, u'x'));
    EXPECT_EQ(app.Title().size(), 255);
}

TEST(Application, ErrorInAHandlerShowsTheBoxAndTheLoopGoesOn)
{
    TApplication app("/usr/bin/voxaline");
    app.SetTitle("Voxaline");
    Application = &app;
    std::vector<std::pair<QString, QString>> boxes;
    app.errorBox = [&](const QString &title, const QString &text) {
        boxes.emplace_back(title, text);
    };
    // Timers of 0 fire in the order they were queued, so both errors come before Terminate. The
    // first text gains a full stop in the box, the second already has one.
    QTimer::singleShot(0, [] { throw EReadError("Stream read error"); });
    QTimer::singleShot(0, [] { throw EReadError("Already ends."); });
    QTimer::singleShot(0, [&] { app.Terminate(); });
    app.Run();
    EXPECT_TRUE(app.Terminated());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], std::make_pair(QString("Voxaline"), QString("Stream read error.")));
    EXPECT_EQ(boxes[1].second, "Already ends.");
    // The list belongs to the whole process: left there, the clean-up would run in a later test,
    // after app is gone.
    RunExitProcs(); // the clean-up that Run put on the list
    Application = nullptr;
}

TEST(ExitList, RunsNewestFirstIncludingLateAdditions)
{
    std::vector<int> order;
    AddExitProc([&] { order.push_back(1); });
    AddExitProc([&] {
        order.push_back(2);
        AddExitProc([&] { order.push_back(3); });
    });
    AddExitProc([&] { throw EReadError("x"); });
    RunExitProcs();
    // The throwing procedure is newest and runs first without stopping the rest. Then 2 runs and
    // adds 3, which is now the newest and so comes before 1.
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
}
