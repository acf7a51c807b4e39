/*
 * Checks what Qt's accessibility interface tells about the controls: role, name, text, state, the
 * press action and the place in the tree. Each control is asked through the interface of its
 * widget. The second test follows a key outside its panel's area, which joins the panel's children
 * only while it has the focus and then takes over the name and rectangle of the key it is
 * presented as.
 */
#include "framework/controls/StdCtrls.h"
#include "tests/framework/controls/TestWindow.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Qt keeps the interface in its own cache, so callers must not delete it.
QAccessibleInterface *told(TControl *control)
{
    return QAccessible::queryAccessibleInterface(control->widget());
}

// Names come in child order, so a position in the list is also the index that indexOfChild gives.
QStringList childNames(QAccessibleInterface *container)
{
    QStringList names;
    for (int i = 0; i < container->childCount(); ++i)
        names << container->child(i)->text(QAccessible::Name);
    return names;
}

TEST(Accessible, ControlsAreToldByTheirRoleAndWhatTheyShow)
{
    TTestWindow window;
    Presses keys;
    TWinControl *pane = panel(&window, &window, "pane", {0, 0, 100, 100});
    // A single ampersand marks the next character as the mnemonic and a doubled one stands for the
    // sign itself, so "Save && &Quit" is told as "Save & Quit".
    TBitBtn *about = keys.button(&window, pane, "about", "&About", {0, 0, 40, 20});
    TBitBtn *quit = keys.button(&window, pane, "quit", "Save && &Quit", {40, 0, 40, 20});
    auto *label = new TLabel(&window);
    label->SetParent(pane);
    label->SetCaption(QStringLiteral("&Number && name"));
    auto *memo = new TMemo(&window);
    memo->SetParent(pane);
    memo->SetReadOnly(true);
    memo->SetLines({QStringLiteral("first line"), QStringLiteral("second")});

    struct Case {
        TControl *control;
        QAccessible::Role role;
        QString name;
    } cases[] = {
        {&window, QAccessible::Window, ""},
        {pane, QAccessible::Pane, ""},
        {about, QAccessible::PushButton, "About"},
        {quit, QAccessible::PushButton, "Save & Quit"},
        {label, QAccessible::StaticText, "Number & name"},
        // Qt's own object for the text, which readers read line by line.
        {memo, QAccessible::EditableText, ""},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *iface = told(c.control);
        // Stops the test before a null interface is used.
        ASSERT_NE(iface, nullptr) << c.control->Name().toStdString();
        EXPECT_EQ(iface->role(), c.role) << c.name.toStdString();
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
    }
    QAccessibleTextInterface *text = told(memo)->textInterface();
    ASSERT_NE(text, nullptr);
    // The lines of the memo are one text here, joined by line feeds.
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("first line\nsecond"));
    EXPECT_TRUE(told(memo)->state().readOnly);

    QAccessibleActionInterface *press = told(about)->actionInterface();
    ASSERT_NE(press, nullptr);
    // The mnemonic of "&About" is told as Alt+A in the platform's own spelling, so the expected
    // text is made by QKeySequence instead of being written out.
    EXPECT_EQ(press->keyBindingsForAction(QAccessibleActionInterface::pressAction()),
              QStringList{QKeySequence(Qt::ALT | Qt::Key_A).toString(QKeySequence::NativeText)});
    press->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(keys.count["about"], 0) << "pressed once the reader's call has returned";
    // The press waits in the event queue until here; the count goes from 0 to 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(keys.only(), "about");
}

// A key kept out of sight that the keyboard presses for a key on show: out
// of the tree until it has the focus, then told as the key on show, there.
TEST(Accessible, AControlOutOfSightIsInTheTreeOnlyWithTheFocus)
{
    TTestWindow window;
    Presses keys;
    TWinControl *pad = panel(&window, &window, "pad", {0, 0, 100, 100});
    TBitBtn *shown = keys.button(&window, pad, "shown", "", {10, 10, 30, 30});
    shown->setAccessibleName(QStringLiteral("2 ABC"));
    // The pad is 100 by 100, so a key at x 150 lies wholly to its right and one at y 120 wholly
    // below it.
    TBitBtn *twin = keys.button(&window, pad, "twin", "&2", {150, 10, 30, 30});
    twin->SetPresentedAs(shown);
    TBitBtn *other = keys.button(&window, pad, "other", "other", {10, 120, 30, 30});
    window.show();
    window.activateWindow();
    // A widget has the focus only in the active window, so hasFocus() further down depends on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    shown->SetFocus();

    // The same interface is asked again after each move of the focus, so its list of children must
    // follow the focus and not stay as first read.
    QAccessibleInterface *padTold = told(pad);
    EXPECT_EQ(childNames(padTold), QStringList{"2 ABC"});
    EXPECT_EQ(padTold->indexOfChild(told(twin)), -1);
    for (TControl *away : {static_cast<TControl *>(twin), static_cast<TControl *>(other)}) {
        EXPECT_TRUE(told(away)->state().invisible) << away->Name().toStdString();
        EXPECT_TRUE(told(away)->state().offscreen) << away->Name().toStdString();
    }

    twin->SetFocus();
    ASSERT_TRUE(twin->hasFocus());
    // The second name is that of the twin, told with the name of the shown key and not with its
    // own caption "&2".
    EXPECT_EQ(childNames(padTold), QStringList({"2 ABC", "2 ABC"}));
    EXPECT_EQ(padTold->indexOfChild(told(twin)), 1);
    QAccessibleInterface *twinTold = told(twin);
    // The twin's own place is outside the pad; telling the shown key's rectangle keeps it inside
    // the window, as the next check demands.
    EXPECT_EQ(twinTold->rect(), told(shown)->rect());
    EXPECT_TRUE(told(&window)->rect().contains(twinTold->rect()));
    EXPECT_TRUE(twinTold->state().focused);
    EXPECT_FALSE(twinTold->state().invisible);
    EXPECT_FALSE(twinTold->state().offscreen);

    // One out of sight that stands for nothing is in the tree with the
    // focus, but where it is: nothing shows it.
    other->SetFocus();
    // Moving the focus takes the twin out of the tree again while the newly focused key comes in
    // under its own name.
    EXPECT_EQ(childNames(padTold), QStringList({"2 ABC", "other"}));
    EXPECT_TRUE(told(other)->state().offscreen);
}

} // namespace
