#include "framework/forms/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ExitList.h"
#include "tests/framework/forms/TestForms.h"

#include <QMenu>
#include <QTest>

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

// Each way Qt calls the framework (a click, a typed mnemonic, a menu
// command, the close box, a timer of the program's) runs the handler on
// this side of Qt: what it raises shows in the error box, and the loop goes
// on to the next. An error let through to Qt would end the test program.
TEST(Application, ErrorInAHandlerShowsTheBoxAndTheLoopGoesOn)
{
    TwoWindowApp w;
    TKeypadForm *form = w.keypad;
    form->Show();
    const auto raise = [](const char *message) {
        return [message](auto &&...) { throw EComponentError(QString::fromLatin1(message)); };
    };
    form->btnHide->OnClick.set(raise("Clicked"));
    form->PopupMenu->Items()->Items(0)->OnClick.set(raise("Chosen"));
    form->OnClose.set(raise("Closed"));
    std::unique_ptr<QMenu> menu(form->PopupMenu->createMenu());

    QTimer::singleShot(0, [&] { QTest::mouseClick(form->btnHide, Qt::LeftButton); });
    QTimer::singleShot(0, [&] { QTest::keyClick(form, Qt::Key_H, Qt::AltModifier); });
    QTimer::singleShot(0, [&] { menu->actions().first()->trigger(); });
    QTimer::singleShot(0, [&] { form->close(); });
    QTimer::singleShot(0, [&] { guarded(form, [] { throw EReadError("Stream read error"); }); });
    QTimer::singleShot(0, [&] { w.app->Terminate(); });
    w.app->Run();
    EXPECT_TRUE(w.app->Terminated());
    EXPECT_EQ(w.errors,
              (std::vector<QString>{"Keypad: Clicked.", "Keypad: Clicked.", "Keypad: Chosen.",
                                    "Keypad: Closed.", "Keypad: Stream read error."}));
    EXPECT_TRUE(form->isVisible()) << "a close whose handler failed closes nothing";
    RunExitProcs(); // the clean-up that Run put on the list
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
