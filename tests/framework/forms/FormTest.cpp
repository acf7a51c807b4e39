#include "framework/authoring/Writer.h"
#include "framework/core/ExitList.h"
#include "tests/framework/forms/TestForms.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace {

// A failed ASSERT returns from this helper only; the failure is recorded, but the calling test
// goes on.
void showAndActivate(TForm *form)
{
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
}

// The window the keys go to is this one. (Qt counts a window as active as
// well while one that belongs to it has the focus.)
bool waitUntilKeysGoTo(TForm *form)
{
    return QTest::qWaitFor([form] { return QApplication::activeWindow() == form; });
}

} // namespace

TEST(Form, CloseActionDecidesWhatClosingDoes)
{
    // The main form differs from the others: any answer but caNone ends the application and leaves
    // the window itself as it is. So hide gives visible = false for the text form, but visible =
    // true and terminated = true for the keypad.
    const struct {
        const char *what;
        bool mainForm;
        TCloseAction answer;
        bool visible, minimised, freed, terminated;
    } cases[] = {
        {"none", false, caNone, true, false, false, false},
        {"hide", false, caHide, false, false, false, false},
        {"minimise", false, caMinimize, true, true, false, false},
        {"free", false, caFree, false, false, true, false},
        {"main form, none", true, caNone, true, false, false, false},
        {"main form, hide", true, caHide, true, false, false, true},
        {"main form, free", true, caFree, true, false, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new application for each case, since a case may end it or free the form.
        TwoWindowApp w;
        TRecordingForm *form = c.mainForm ? static_cast<TRecordingForm *>(w.keypad)
                                          : static_cast<TRecordingForm *>(w.text);
        ASSERT_EQ(w.app->MainForm(), w.keypad);
        form->Show();
        form->answer = c.answer;
        // Becomes null when the form is destroyed, so the test can tell without touching a
        // dangling pointer.
        QPointer<QWidget> alive(form);

        form->close(); // as the close box does
        // Deferred deletions are not delivered by the plain call below when no event loop is
        // running, so they are asked for by type. Without this line the freed form would still be
        // alive at the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents();

        EXPECT_EQ(w.app->Terminated(), c.terminated);
        // An ASSERT, because everything below reads through form.
        ASSERT_EQ(alive.isNull(), c.freed);
        if (c.freed)
            continue;
        EXPECT_EQ(form->incoming, std::vector<TCloseAction>{caHide}) << "the action starts as hide";
        EXPECT_EQ(form->isVisible(), c.visible);
        // Qt's state and the framework's property must agree. A minimised window counts as visible
        // in both.
        EXPECT_EQ(form->Visible(), c.visible);
        EXPECT_EQ(bool(form->windowState() & Qt::WindowMinimized), c.minimised);
    }
}

TEST(Form, ErrorInOnCreateIsShownAndCreationGoesOn)
{
    TRecordingForm::throwOnCreate = true;
    TwoWindowApp w;
    // The flag is static, so it is cleared as soon as the forms are built; otherwise forms created
    // in later tests could throw too.
    TRecordingForm::throwOnCreate = false;

    EXPECT_EQ(w.errors, std::vector<QString>{"Keypad: Not ready."});
    ASSERT_NE(w.keypad, nullptr);
    EXPECT_EQ(w.keypad->creates, 1);
    EXPECT_EQ(w.app->MainForm(), w.keypad);
    EXPECT_NE(w.keypad->PopupMenu, nullptr) << "the whole layout was read before";
    EXPECT_NE(w.text, nullptr) << "the next form is created as well";
    EXPECT_NE(w.keypad->winId(), 0u);
}

TEST(Form, FormClassWithoutALayoutIsNotMade)
{
    TwoWindowApp w;
    TNoLayoutForm *form = nullptr;
    // The failed creation must leave no trace: the pointer stays null and the application still
    // owns just its two forms.
    EXPECT_THROW(w.app->CreateForm(form), EResNotFound);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(w.app->ComponentCount(), 2);
    // The bare form class needs none.
    std::unique_ptr<TForm> plain(newForm<TForm>(nullptr));
    EXPECT_EQ(plain->ControlCount(), 0);
}

namespace {

// The exit list of a program whose keypad window ends the process while it
// is being built, as a second copy does; what is destroyed is printed at
// the end.
void haltWhileBuildingAForm()
{
    // Static, so that the lambda for atexit, which cannot capture, can reach it. It is constructed
    // before that lambda is registered, so the lambda runs before the string is destroyed.
    static std::string destroyed = "destroyed:";
    std::atexit([] { std::fprintf(stderr, "%s end\n", destroyed.c_str()); });
    RegisterClasses<TKeypadForm>();
    registerFormLayout("TKeypadForm", compileLayout(KeypadLayout));
    auto *app = new TApplication(QStringLiteral("/usr/bin/keypad"));
    Application = app;
    // Halt runs the exit list, so the application is deleted while its CreateForm call is still on
    // the stack.
    AddExitProc([app] {
        delete app;
        destroyed += " application;";
    });
    TRecordingForm::onCreate = [](TRecordingForm *form) {
        // These hooks are there to stay silent: had the form or its key been destroyed on the way
        // out, their words would be in the printed line.
        QObject::connect(form, &QObject::destroyed, [] { destroyed += " form;"; });
        QObject::connect(form->FindComponent("btn1")->object(), &QObject::destroyed,
                         [] { destroyed += " key;"; });
        // The layout has been read by now, as btn1 was found above, but CreateForm has not
        // returned.
        Halt(0);
    };
    TKeypadForm *keypad = nullptr;
    app->CreateForm(keypad);
}

} // namespace

TEST(Form, HaltWhileAFormIsBuiltLeavesThatFormToTheFramesBuildingIt)
{
    // In this style the child process starts the test program afresh and runs this test alone, so
    // it does not inherit the windows and threads of the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern must match without a gap, so a " form;" or " key;" before or after the
    // application's entry makes it fail.
    EXPECT_EXIT(haltWhileBuildingAForm(), ::testing::ExitedWithCode(0),
                "destroyed: application; end");
}

TEST(Form, PanelsStackAtTheirEdgesAndTheLastFillsTheRest)
{
    TwoWindowApp w;
    // Each top panel starts where the one above ends: 51, then 51 + 36 = 87, and the rest is 265 -
    // 87 = 178. Memo1 loses 1 + 4 = 5 on each side of its panel: 351 - 10 = 341 and 247 - 10 =
    // 237.
    const struct {
        TControl *control;
        QRect bounds;
    } cases[] = {
        {w.keypad->Panel3, {0, 0, 145, 51}},   // created last, but stored above Panel1
        {w.keypad->Panel1, {0, 51, 145, 36}},  //
        {w.keypad->Panel2, {0, 87, 145, 178}}, // the rest
        {w.text->Panel1, {0, 0, 351, 247}},    // the full height at the left
        {w.text->Memo1, {5, 5, 341, 237}},     // inside the bevel and the border of 4
        {w.text->BitBtn1, {357, 5, 66, 234}},  // not aligned: where it was put
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.control->BoundsRect(), c.bounds) << c.control->Name().toStdString();

    // Taller window: the filling panel takes it all; top panels keep theirs.
    w.keypad->SetClientHeight(300);
    // The two top panels still take 87, so 300 - 87 = 213 remain.
    EXPECT_EQ(w.keypad->Panel2->BoundsRect(), QRect(0, 87, 145, 213));
    EXPECT_EQ(w.keypad->Panel1->BoundsRect(), QRect(0, 51, 145, 36));
    // A hidden panel gives up its place.
    w.keypad->Panel3->SetVisible(false);
    EXPECT_EQ(w.keypad->Panel1->BoundsRect(), QRect(0, 0, 145, 36));
    // Without Panel3's 51 the others move up, and 300 - 36 = 264 remain.
    EXPECT_EQ(w.keypad->Panel2->BoundsRect(), QRect(0, 36, 145, 264));
}

// A control that needs a window of its own (the tray icon's is named to the
// shell) gets one with its parents, and no other control does.
TEST(Form, AControlsOwnWindowLeavesTheOthersWithout)
{
    TwoWindowApp w;
    // Asking for winId creates the window, and Qt then gives one to every ancestor as well.
    w.keypad->btnAbout->winId();
    for (QWidget *native :
         {static_cast<QWidget *>(w.keypad), static_cast<QWidget *>(w.keypad->Panel1),
          static_cast<QWidget *>(w.keypad->btnAbout)})
        EXPECT_NE(native->internalWinId(), 0u) << native->objectName().toStdString();
    // Qt's default is to make the siblings of such a control native too, which must not happen
    // here.
    for (QWidget *drawn :
         {static_cast<QWidget *>(w.keypad->btnHide), static_cast<QWidget *>(w.keypad->Panel2),
          static_cast<QWidget *>(w.keypad->Panel3), static_cast<QWidget *>(w.keypad->btn1)})
        EXPECT_EQ(drawn->internalWinId(), 0u) << drawn->objectName().toStdString();
}

TEST(Form, WindowSettingsFromTheLayout)
{
    TwoWindowApp w;
    TKeypadForm *f = w.keypad;
    EXPECT_EQ(f->windowTitle(), "Keypad");
    EXPECT_EQ(f->size(), QSize(145, 265));
    EXPECT_EQ(f->minimumSize(), f->maximumSize()) << "a single border is not resizable";
    const Qt::WindowFlags flags = f->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(f->isVisible()) << "shown by the message loop, not by creation";
    f->btnHide->click();
    EXPECT_EQ(f->chosen, QStringList{"hide"}) << "a button's OnClick bound by the layout";

    // Centred on the first show only.
    showAndActivate(f);
    const QRect screen = f->screen()->geometry();
    // Centres are rounded to whole pixels and the two sizes may differ in parity, hence the small
    // tolerance.
    EXPECT_LE((f->frameGeometry().center() - screen.center()).manhattanLength(), 2);
    // Away from the centre, so that a second centring would show.
    f->SetLeft(10);
    f->SetTop(20);
    f->Hide();
    f->Show();
    EXPECT_EQ(f->pos(), QPoint(10, 20));

    // Designed position for the other one.
    w.text->Show();
    EXPECT_EQ(w.text->pos(), QPoint(267, 138));
}

// A form shown modally belongs to the form active then: the window system
// is told so while it is shown. Every form shown from hidden lies inside the
// free area of its screen, or keeps its top-left corner there if larger.
TEST(Form, AModalFormBelongsToTheActiveOneAndShownFormsStayOnTheirScreen)
{
    TwoWindowApp w;
    showAndActivate(w.keypad);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(w.text->PopupParent(), w.keypad);
        EXPECT_EQ(w.text->windowHandle()->transientParent(), w.keypad->windowHandle());
        checked = true;
        w.text->Close();
    });
    w.text->ShowModal();
    EXPECT_TRUE(checked);
    EXPECT_EQ(w.text->windowHandle()->transientParent(), nullptr) << "none while hidden";

    const QRect area = w.text->screen()->availableGeometry();
    w.text->SetLeft(area.right() - 100);
    w.text->SetTop(area.bottom() - 50);
    w.text->Show();
    EXPECT_TRUE(area.contains(QRect(w.text->pos(), w.text->frameGeometry().size())))
        << w.text->pos().x() << "," << w.text->pos().y();
    w.text->Hide();
    w.text->SetClientWidth(area.width() + 100);
    w.text->SetLeft(40);
    w.text->Show();
    EXPECT_EQ(w.text->pos().x(), area.left());
    w.text->Hide();
}

TEST(Form, FocusStartsAtTheFirstTabStopAndIsKeptWhileHidden)
{
    TwoWindowApp w;
    showAndActivate(w.keypad);
    EXPECT_EQ(QApplication::focusWidget(), w.keypad->btnAbout);

    // Not the first tab stop, so that coming back to it proves the focus was remembered. The other
    // window is active in between, with a focus of its own.
    w.keypad->twin1->SetFocus();
    w.keypad->Hide();
    showAndActivate(w.text);
    EXPECT_EQ(QApplication::focusWidget(), w.text->Memo1) << "its own first tab stop";
    showAndActivate(w.keypad);
    EXPECT_EQ(QApplication::focusWidget(), w.keypad->twin1);
}

TEST(Form, ModalShowBlocksTheOtherWindowsUntilClosed)
{
    TwoWindowApp w;
    int aboutPresses = 0;
    w.keypad->btnAbout->OnClick.set([&](QObject *) { ++aboutPresses; });
    showAndActivate(w.keypad);

    bool checked = false;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(w.text->isModal());
        EXPECT_TRUE(waitUntilKeysGoTo(w.text));
        EXPECT_EQ(QApplication::focusWidget(), w.text->Memo1);
        // The keypad window takes neither keys nor clicks.
        QTest::keyClick(w.keypad->windowHandle(), Qt::Key_A);
        QTest::mouseClick(w.keypad->windowHandle(), Qt::LeftButton, {},
                          w.keypad->btnAbout->mapTo(w.keypad, QPoint(10, 10)));
        QTest::qWait(150);
        EXPECT_EQ(aboutPresses, 0);
        // Escape is no close key here; Alt+C presses Close from the memo.
        QTest::keyClick(w.text->windowHandle(), Qt::Key_Escape);
        EXPECT_TRUE(w.text->isVisible());
        QTest::keyClick(w.text->windowHandle(), Qt::Key_C, Qt::AltModifier);
        checked = true;
    });
    EXPECT_EQ(w.text->ShowModal(), mrCancel);
    EXPECT_TRUE(checked);
    EXPECT_EQ(w.text->incoming, std::vector<TCloseAction>{caHide});
    EXPECT_FALSE(w.text->isVisible());
    EXPECT_FALSE(w.text->isModal());
    EXPECT_TRUE(waitUntilKeysGoTo(w.keypad)) << "the window active before";
    EXPECT_EQ(QApplication::focusWidget(), w.keypad->btnAbout);
    QTest::keyClick(w.keypad->windowHandle(), Qt::Key_A);
    EXPECT_EQ(aboutPresses, 1) << "the keypad window takes keys again";

    // A result ends the show once OnClose lets the window go.
    QTimer::singleShot(0, [&] {
        w.text->answer = caNone;
        w.text->SetModalResult(mrOk);
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(w.text->isVisible()) << "caNone keeps it open";
            EXPECT_EQ(w.text->ModalResult(), mrNone);
            w.text->answer = caHide;
            w.text->SetModalResult(mrYes);
        });
    });
    EXPECT_EQ(w.text->ShowModal(), mrYes);
    EXPECT_FALSE(w.text->isVisible());

    // A visible window cannot become modal.
    w.text->Show();
    EXPECT_THROW(w.text->ShowModal(), EInvalidOperation);
    w.text->Hide();
}

TEST(Form, MenusAndOtherWindowsWorkDuringAModalShowAndTerminationEndsIt)
{
    TwoWindowApp w;
    showAndActivate(w.keypad);
    // The modal show blocks the other forms only, so this plain Qt window must still get its
    // click.
    QPushButton tray; // a window that is no form, as the tray icon's is
    int trayClicks = 0;
    QObject::connect(&tray, &QPushButton::clicked, [&] { ++trayClicks; });
    tray.show();

    QTimer::singleShot(0, [&] {
        QTest::mouseClick(&tray, Qt::LeftButton);
        // The keypad window's menu, opened from the tray, ends the program.
        w.keypad->PopupMenu->Popup(10, 10);
        QMenu *menu = w.keypad->PopupMenu->menu();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::keyClick(menu, Qt::Key_U);
        // Close is called only if the menu really delivered its choice. If not, the modal show is
        // not ended here.
        if (w.keypad->chosen == QStringList{"unload"})
            w.keypad->Close(); // the main form: terminates
    });
    // Termination ends the show with mrCancel, although no result was set.
    EXPECT_EQ(w.text->ShowModal(), mrCancel);
    EXPECT_EQ(trayClicks, 1);
    EXPECT_TRUE(w.app->Terminated());
    EXPECT_TRUE(w.text->incoming.empty()) << "no close handler on termination";
    EXPECT_FALSE(w.text->isVisible());
}

TEST(Form, RunShowsTheMainFormAndTheApplicationWindowClosesIt)
{
    TwoWindowApp w;
    bool shown = false;
    // Queued before Run, so it fires inside the message loop, when the main form should already be
    // up.
    QTimer::singleShot(0, [&] {
        shown = w.keypad->isVisible() && QTest::qWaitForWindowActive(w.keypad);
        // The request is passed on to the main form, whose OnClose is asked as usual; its answer
        // then ends the application.
        w.app->Handle()->close(); // a close request to the application window
    });
    w.app->Run();
    EXPECT_TRUE(shown);
    EXPECT_EQ(w.keypad->incoming, std::vector<TCloseAction>{caHide});
    EXPECT_TRUE(w.app->Terminated());
    EXPECT_FALSE(w.text->isVisible());
    RunExitProcs(); // the clean-up Run put on the list destroys the forms
    // Both forms are gone now, so w.keypad and w.text must not be used below this line.
    EXPECT_EQ(w.app->ComponentCount(), 0);
}

TEST(Form, LayoutWrittenBackReadsTheSame)
{
    TwoWindowApp w;
    const QByteArray written = writeLayout(w.keypad);
    const LayoutNode tree = layoutFromBinary(written);
    QList<QByteArray> children;
    for (const LayoutNode &child : tree.children)
        children.append(child.name);
    EXPECT_EQ(children, (QList<QByteArray>{"Panel1", "Panel2", "Panel3", "PopupMenu"}));
    // The popup menu is the last child, as checked above, so back() is that menu; its three items
    // are Show, the separator and Unload.
    ASSERT_EQ(tree.children.back().children.size(), 3u) << "menu items below their menu";

    // Replaces the layout registered for the class, so the next form is built from the written
    // bytes.
    registerFormLayout("TKeypadForm", written);
    std::unique_ptr<TKeypadForm> again(newForm<TKeypadForm>(nullptr));
    // Writing the second form must give the same text as the first, so nothing is lost or added on
    // the way out and back in.
    EXPECT_EQ(layoutToText(layoutFromBinary(writeLayout(again.get()))).toStdString(),
              layoutToText(tree).toStdString());
    // Later tests build their keypad from this registration, so the compiled layout is put back.
    registerFormLayout("TKeypadForm", compileLayout(KeypadLayout));
}
