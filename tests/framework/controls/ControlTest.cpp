/*
 * Checks what controls keep in step as they are created, moved, reordered and deleted: the
 * container's list, the parent of the Qt widget, the tab order and the font taken from the
 * container. Other tests cover when a control can take the focus, and that published properties
 * can be written and read by name through Qt's meta-object system.
 */
#include "framework/core/ClassRegistry.h"
#include "tests/framework/controls/TestWindow.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <gtest/gtest.h>

namespace {

QStringList names(const QList<TControl *> &controls)
{
    QStringList list;
    for (TControl *c : controls)
        list << c->Name();
    return list;
}

TEST(Control, ContainersListTheirControlsInCreationOrder)
{
    // Made on the heap so that the test can choose the order in which window, panels and buttons
    // go.
    auto *window = new TTestWindow;
    Presses keys;
    TWinControl *left = panel(window, window, "left", {0, 0, 50, 50});
    TWinControl *right = panel(window, window, "right", {50, 0, 50, 50});
    TBitBtn *a = keys.button(window, left, "a", "", {1, 2, 3, 4});
    TBitBtn *b = keys.button(window, left, "b", "", {0, 0, 9, 9});
    TBitBtn *c = keys.button(window, left, "c", "", {0, 0, 9, 9});
    TButton stranger(nullptr); // on the panel, but owned by no one
    stranger.SetParentComponent(left);

    EXPECT_EQ(a->widget()->parentWidget(), left);
    EXPECT_EQ(a->GetParentComponent(), left);
    EXPECT_EQ(a->widget()->geometry(), QRect(1, 2, 3, 4)) << "bounds survive the move";
    QStringList children;
    // The second argument is the root: children that it does not own are passed over, which leaves
    // out stranger.
    left->GetChildren([&](TComponent *child) { children << child->Name(); }, window);
    EXPECT_EQ(children, QStringList({"a", "b", "c"})) << "only what the root owns";

    b->SetParent(right);
    // This count is not filtered by owner: a, b, c and stranger make four, less b, which has
    // moved.
    EXPECT_EQ(left->ControlCount(), 3);
    EXPECT_EQ(right->Controls(0), b);
    EXPECT_EQ(b->widget()->parentWidget(), right);
    // Qt hides a widget when its parent changes, so the move has to show it again. isVisibleTo is
    // used because the window itself is not shown in this test.
    EXPECT_TRUE(b->widget()->isVisibleTo(window)) << "a moved control still shows";

    // Containers may go before the controls on them, and the other way round.
    delete c;
    // A stack object, taken off the panel by hand before the panel is deleted.
    stranger.SetParent(nullptr);
    delete left;
    // Deleting a panel must also take it out of the window's list, which leaves only right.
    EXPECT_EQ(window->ControlCount(), 1);
    delete window;
}

TEST(Control, TabOrderIsAPlaceAmongTheContainersWindowedControls)
{
    TTestWindow window;
    Presses keys;
    TBitBtn *a = keys.button(&window, &window, "a", "", {});
    keys.button(&window, &window, "b", "", {});
    TBitBtn *c = keys.button(&window, &window, "c", "", {});
    TBitBtn *d = keys.button(&window, &window, "d", "", {});
    EXPECT_EQ(names(window.tabList()), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(d->TabOrder(), 3);

    // The control is taken out and put in at the new place, and the others keep their order: c
    // goes from 2 to 0, a and b move up by one.
    c->SetTabOrder(0);
    EXPECT_EQ(names(window.tabList()), QStringList({"c", "a", "b", "d"}));
    a->SetTabOrder(99);
    EXPECT_EQ(names(window.tabList()), QStringList({"c", "b", "d", "a"}));
    EXPECT_EQ(a->TabOrder(), 3) << "clamped to the last place";
    // The order was c, b, d, a; without d, the place of a falls from 3 to 2. A control without a
    // container has no place and tells -1.
    d->SetParent(nullptr);
    EXPECT_EQ(d->TabOrder(), -1);
    EXPECT_EQ(a->TabOrder(), 2) << "the gap closes";

    // A layout gives the orders in creation order; they hold once it is in.
    const int given[] = {2, 0, 1};
    int i = 0;
    for (TControl *control : {a, c, window.findChild<TBitBtn *>("b")}) {
        control->setComponentState(csLoading, true);
        // The loop hands 2 to a, 0 to c and 1 to b, which gives c, b, a once the orders are
        // applied.
        control->SetTabOrder(given[i++]);
    }
    window.Loaded();
    EXPECT_EQ(names(window.tabList()), QStringList({"c", "b", "a"}));
}

TEST(Control, ParentFontFollowsTheContainerUntilTheControlSetsItsOwn)
{
    TTestWindow window;
    Presses keys;
    TWinControl *box = panel(&window, &window, "box", {});
    TBitBtn *plain = keys.button(&window, box, "plain", "", {});
    TBitBtn *own = keys.button(&window, box, "own", "", {});
    // Changing a value of the font object is enough to turn ParentFont off; the control's font
    // need not be replaced.
    own->Font()->SetHeight(-24);
    EXPECT_FALSE(own->ParentFont());

    window.Font()->SetName("Times New Roman");
    window.Font()->SetHeight(-19);
    window.Font()->SetStyle(fsBold);
    // The three bytes of this grey are equal, so the check of the colour holds whichever order the
    // channels have.
    window.Font()->SetColor(0x808080);
    EXPECT_TRUE(*plain->Font() == *window.Font()) << "through the panel";
    EXPECT_TRUE(plain->ParentFont());
    // A negative height is a size in pixels with its sign turned, so -19 gives 19.
    EXPECT_EQ(plain->widget()->font().pixelSize(), 19);
    EXPECT_TRUE(plain->widget()->font().bold());
    EXPECT_EQ(plain->widget()->palette().color(QPalette::ButtonText), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(own->Font()->Height(), -24);
    // Only the height was set on this font, and the later change of the window's font name must
    // not reach it.
    EXPECT_EQ(own->Font()->Name(), "MS Sans Serif");

    // Turning the flag back on takes over the container's font at once and drops the height of
    // -24.
    own->SetParentFont(true);
    EXPECT_TRUE(*own->Font() == *window.Font());

    TFont other;
    other.SetHeight(-11);
    plain->SetFont(&other); // written by value, the object stays
    EXPECT_EQ(plain->Font()->Height(), -11);
    EXPECT_FALSE(plain->ParentFont());
}

TEST(Control, FocusNeedsTheControlAndItsContainersShownAndEnabled)
{
    TTestWindow window;
    Presses keys;
    TWinControl *outer = panel(&window, &window, "outer", {});
    TWinControl *inner = panel(&window, outer, "inner", {});
    TBitBtn *key = keys.button(&window, inner, "key", "", {500, 500, 10, 10});
    EXPECT_TRUE(key->CanFocus()) << "lying outside the container does not matter";
    // The key lies two levels below the hidden panel, so the test of a control has to go through
    // all the panels around it.
    outer->SetVisible(false);
    EXPECT_FALSE(key->CanFocus());
    EXPECT_TRUE(outer->widget()->isHidden());
    EXPECT_TRUE(key->Visible()) << "the control's own flag";
    outer->SetVisible(true);
    inner->SetEnabled(false);
    EXPECT_FALSE(key->CanFocus());
    inner->SetEnabled(true);
    window.SetEnabled(false);
    EXPECT_TRUE(key->CanFocus()) << "the window's own state is not the control's business";
}

TEST(Control, PublishedPropertiesAreReachableByName)
{
    struct Case {
        const char *className;
        const char *property;
        QVariant value; // written, then read back
    };
    const Case cases[] = {
        {"TWinControl", "Left", 7},     {"TWinControl", "TabOrder", 0},
        {"TButton", "Caption", "&Go"},  {"TButton", "ModalResult", mrOk},
        {"TBitBtn", "NumGlyphs", 2},    {"TBitBtn", "Layout", "blGlyphTop"},
        {"TBitBtn", "Kind", "bkClose"}, {"TBitBtn", "ParentFont", false},
    };
    TTestWindow window;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.property);
        // Created by class name with the window as owner; it gets its container in the next step,
        // without which TabOrder would stay at -1.
        TComponent *component = getComponentClass(c.className).create(&window);
        dynamic_cast<TControl *>(component)->SetParent(&window);
        QObject *object = component->object();
        const QMetaProperty property =
            object->metaObject()->property(object->metaObject()->indexOfProperty(c.property));
        ASSERT_TRUE(property.isValid());
        QVariant value = c.value;
        // An enum case holds the name of a value as text, which is turned into its number before
        // it is written.
        if (property.isEnumType()) // as a layout names them
            value = property.enumerator().keyToValue(c.value.toByteArray().constData());
        ASSERT_TRUE(property.write(object, value));
        // Text such as "&Go" turns into 0 on both sides here, so for values that are no enums the
        // whole value is compared below.
        EXPECT_EQ(property.read(object).toInt(), value.toInt());
        if (!property.isEnumType()) {
            EXPECT_EQ(property.read(object), value);
        }
    }

    // The font is an object property with a set among its values.
    TButton button(&window);
    // The property hands out the button's own font object and not a copy, so what is written to it
    // by name reaches the button.
    auto *font = button.property("Font").value<TFont *>();
    ASSERT_EQ(font, button.Font());
    const QMetaProperty style =
        font->metaObject()->property(font->metaObject()->indexOfProperty("Style"));
    ASSERT_TRUE(style.isFlagType());
    // keysToValue takes several names joined by a bar, as a set needs, where keyToValue takes one.
    style.write(font, style.enumerator().keysToValue("fsBold|fsItalic"));
    EXPECT_EQ(font->Style(), fsBold | fsItalic);
}

} // namespace
