/*
 * Checks which button a key press reaches and where the focus goes. Many of the tests share a
 * keypad window whose panels, hidden twin keys and tab orders are set up as a layout would do it;
 * keys go to the focused widget, and counters tell which button was clicked. The other tests build
 * windows of their own for mnemonics, default and cancel buttons, the ways of pressing a focused
 * button, and the button that closes its window.
 */
#include "framework/controls/KeyRoutes.h"
#include "tests/framework/controls/TestWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Mods = Qt::KeyboardModifiers;

// Both halves of the stroke go to target, even when the press has moved the focus elsewhere.
void press(QWidget *target, Qt::Key key, const QString &text, Mods mods = Qt::NoModifier)
{
    QTest::sendKeyEvent(QTest::Press, target, key, text, mods);
    QTest::sendKeyEvent(QTest::Release, target, key, text, mods);
}

// A small keypad window, built as a layout would build it: the keypad panel
// is created before the command panel but comes after it in tab order, and
// the keypad's hidden twins lie far outside the panel's area.
class KeypadWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TTestWindow>();
        TTestWindow *w = window.get();
        keypad = panel(w, w, "keypad", {0, 36, 145, 178});
        key1 = keys.button(w, keypad, "key1", "", {13, 9, 38, 37});
        key2 = keys.button(w, keypad, "key2", "", {53, 9, 38, 37});
        // The keypad is 145 wide and the twins start at x 222 or beyond, so no part of them can be
        // seen.
        twin1 = keys.button(w, keypad, "twin1", "&1", {222, 24, 38, 37});
        twin2 = keys.button(w, keypad, "twin2", "&2", {262, 24, 38, 37});
        twinStar = keys.button(w, keypad, "twinStar", "&*", {222, 144, 38, 37});
        twinHash = keys.button(w, keypad, "twinHash", "&#", {302, 144, 38, 37});
        commands = panel(w, w, "commands", {0, 0, 145, 36});
        about = keys.button(w, commands, "about", "&About", {5, 5, 66, 25});
        hide = keys.button(w, commands, "hide", "&Hide", {74, 5, 66, 25});
        hiddenPanel = panel(w, w, "hiddenPanel", {0, 214, 145, 20});
        // Never counted in a passing test: this key and the one on the disabled panel are there to
        // show that their mnemonics are not found.
        keys.button(w, hiddenPanel, "inHidden", "&x", {0, 0, 20, 20});
        disabledPanel = panel(w, w, "disabledPanel", {0, 234, 145, 20});
        keys.button(w, disabledPanel, "inDisabled", "&y", {0, 0, 20, 20});

        // The orders a layout gives, applied once it is all read.
        const std::pair<TControl *, int> orders[] = {
            {keypad, 1}, {key1, 1},     {key2, 2},        {twin1, 3},
            {twin2, 0},  {twinStar, 4}, {twinHash, 5},    {commands, 0},
            {about, 0},  {hide, 1},     {hiddenPanel, 2}, {disabledPanel, 3},
        };
        // While csLoading is set, an order is only noted. Applied one by one, the orders would be
        // places among controls that are not yet sorted.
        for (auto [control, order] : orders) {
            control->setComponentState(csLoading, true);
            control->SetTabOrder(order);
        }
        w->setComponentState(csLoading, true);
        // A container sorts its own controls, so the call goes to the window and then to each
        // component, which includes the panels.
        w->Loaded();
        for (int i = 0; i < w->ComponentCount(); ++i)
            w->Components(i)->Loaded();

        // Both panels keep their places 2 and 3 in the tab order, so moving with Tab has to pass
        // over them.
        hiddenPanel->SetVisible(false);
        disabledPanel->SetEnabled(false);
        w->show();
        w->activateWindow();
        // Without an active window there is no focus widget, and the tests send their keys to that
        // widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Null while no widget of the program has the focus.
    QWidget *focus() const { return QApplication::focusWidget(); }

    std::unique_ptr<TTestWindow> window;
    Presses keys;
    // These pointers do not own anything: the controls belong to the window, which is made anew
    // for each test.
    TWinControl *keypad = nullptr, *commands = nullptr, *hiddenPanel = nullptr,
                *disabledPanel = nullptr;
    TBitBtn *key1 = nullptr, *key2 = nullptr, *twin1 = nullptr, *twin2 = nullptr,
            *twinStar = nullptr, *twinHash = nullptr, *about = nullptr, *hide = nullptr;
};

// The command panel has place 0 in the window and about has place 0 in that panel, which makes
// about the first stop.
TEST_F(KeypadWindow, FirstActivationFocusesTheFirstTabStop)
{
    // Qt alone would pick key1, the first focusable widget created.
    EXPECT_EQ(focus(), about);
}

// One key stroke and the button it has to press. The text is what the key would type and may be
// empty though the key code is set; an empty pressed means that no button may react.
struct MnemonicCase {
    const char *what;
    Qt::Key key;
    const char *text;
    Mods mods;
    const char *pressed;
};

TEST_F(KeypadWindow, TypedCharactersPressTheKeyThatMarksThem)
{
    // The typed text finds the button, and the key code does so when Alt leaves no text. Ctrl
    // alone makes a command and presses nothing, while Ctrl with Alt is how a third-level
    // character is typed and counts as that character. A mnemonic on a hidden or disabled panel is
    // not found.
    const MnemonicCase cases[] = {
        {"digit", Qt::Key_1, "1", Qt::NoModifier, "twin1"},
        {"digit with Alt", Qt::Key_2, "2", Qt::AltModifier, "twin2"},
        {"star from the keypad", Qt::Key_Asterisk, "*", Qt::KeypadModifier, "twinStar"},
        {"hash with Alt", Qt::Key_NumberSign, "#", Qt::AltModifier | Qt::ShiftModifier, "twinHash"},
        {"letter", Qt::Key_H, "h", Qt::NoModifier, "hide"},
        {"capital letter", Qt::Key_A, "A", Qt::ShiftModifier, "about"},
        {"Alt letter that types no text", Qt::Key_A, "", Qt::AltModifier, "about"},
        {"third-level character (Ctrl+Alt)", Qt::Key_NumberSign, "#",
         Qt::ControlModifier | Qt::AltModifier, "twinHash"},
        {"hidden container", Qt::Key_X, "x", Qt::NoModifier, ""},
        {"disabled container", Qt::Key_Y, "y", Qt::AltModifier, ""},
        {"unmarked character", Qt::Key_Q, "q", Qt::NoModifier, ""},
        {"Ctrl letter", Qt::Key_A, "\x01", Qt::ControlModifier, ""},
        {"Alt+Space", Qt::Key_Space, " ", Qt::AltModifier, ""},
    };
    // A focused key with a mnemonic of its own must neither catch the other characters nor lose
    // the focus to the button that is pressed.
    twin1->SetFocus();
    for (const MnemonicCase &c : cases) {
        SCOPED_TRACE(c.what);
        // The counters go back to zero so that only() speaks of this case alone.
        for (auto &[name, n] : keys.count)
            n = 0;
        press(focus(), c.key, QString::fromLatin1(c.text), c.mods);
        EXPECT_EQ(keys.only(), QString::fromLatin1(c.pressed));
        EXPECT_EQ(focus(), twin1) << "a mnemonic does not move the focus";
    }
}

// A key held down, as the X server repeats it: the press, then a release and
// a press at the same time for each repeat, and the release. Qt marks those
// pairs as repeats, unless it is too busy to see the press coming (marked
// false: then they come as a plain release and press).
void hold(Qt::Key key, const QString &text, Mods mods, int repeats, bool marked = true)
{
    // Kept between calls, so that time runs on through the tests and no later key seems to come
    // before an earlier one.
    static quint64 time = 1000;
    // Derived from the key and kept within 10 to 209, so that all events of one held key carry the
    // same scan code.
    const quint32 scanCode = 10 + quint32(key) % 200;
    auto send = [&](QEvent::Type type, bool repeat) {
        // With marked false the pairs look like fresh releases and presses, and only their equal
        // timestamps give them away.
        QKeyEvent event(type, key, mods, scanCode, 0, 0, text, repeat && marked);
        event.setTimestamp(time);
        // Asked for anew with each event, because a held arrow key moves the focus between its
        // repeats.
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < repeats; ++i) {
        // Time moves on before the pair and not within it: the release and the press of one repeat
        // share a timestamp.
        time += 33;
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    // The real release stands well apart from the last repeat, and the next held key comes a
    // further second later, so neither can pass for half of a pair.
    time += 200;
    send(QEvent::KeyRelease, false);
    time += 1000;
}

TEST_F(KeypadWindow, AKeyHeldDownPressesOnceAndAgainAfterItsRelease)
{
    struct Case {
        const char *what;
        TBitBtn *focused;
        Qt::Key key;
        const char *text;
        Mods mods;
        TBitBtn *pressed;
    };
    // Each case gives the focused button and the button that must be pressed. They differ for
    // mnemonics and are the same for Enter and Space, which act on the focused button.
    const Case cases[] = {
        {"digit, for a hidden key", key1, Qt::Key_1, "1", Qt::NoModifier, twin1},
        {"digit with Alt", key1, Qt::Key_2, "2", Qt::AltModifier, twin2},
        {"star from the keypad", key1, Qt::Key_Asterisk, "*", Qt::KeypadModifier, twinStar},
        {"letter", key1, Qt::Key_H, "h", Qt::NoModifier, hide},
        {"Enter on a visible key", key2, Qt::Key_Return, "\r", Qt::NoModifier, key2},
        {"keypad Enter on a hidden key", twin1, Qt::Key_Enter, "\r", Qt::KeypadModifier, twin1},
        {"Space", key1, Qt::Key_Space, " ", Qt::NoModifier, key1},
    };
    // Everything runs twice, as the key must count once whether or not Qt has marked its repeats.
    for (const bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "repeats marked" : "repeats left unmarked");
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            for (auto &[name, n] : keys.count)
                n = 0;
            c.focused->SetFocus();
            // 30 repeats make 31 press events, of which just one may click.
            hold(c.key, QString::fromLatin1(c.text), c.mods, 30, marked);
            EXPECT_EQ(keys.only(), c.pressed->Name());
            // Pressed again at once: a new press.
            press(focus(), c.key, QString::fromLatin1(c.text), c.mods);
            // One click from the held key and one from the new stroke; the total shows that no
            // other button took either.
            EXPECT_EQ(keys.count[c.pressed->Name()], 2);
            EXPECT_EQ(keys.total(), 2);
        }
        // Arrows held down still walk through the keys.
        key1->SetFocus();
        // One repeat makes two press events and so two steps: from key1 at place 1 over key2 to
        // twin1 at place 3.
        hold(Qt::Key_Right, {}, Qt::NoModifier, 1, marked);
        EXPECT_EQ(focus(), twin1);
    }
}

// The panel was created before the button called direct, and the search goes into it before
// passing on, so the nested key wins. The marks "&k" and "&K" mean the same character.
TEST(KeyRoutes, FirstControlInCreationOrderTakesTheCharacter)
{
    TTestWindow w;
    Presses keys;
    TWinControl *inner = panel(&w, &w, "inner", {0, 0, 100, 100});
    keys.button(&w, inner, "nested", "&k", {0, 0, 40, 20});
    keys.button(&w, &w, "direct", "&K", {0, 120, 40, 20});
    QKeyEvent event(QEvent::KeyPress, Qt::Key_K, Qt::NoModifier, "k");
    // Called directly, with no focus and no shown window; the result tells that a control has
    // taken the character.
    EXPECT_TRUE(KeyRoutes::mnemonic(&w, &event));
    EXPECT_EQ(keys.only(), "nested");
}

// A move of the focus: from and to are object names, and they are equal where the key must not
// move it.
struct FocusCase {
    const char *what;
    const char *from;
    Qt::Key key;
    Mods mods;
    const char *to;
};

TEST_F(KeypadWindow, TabCrossesContainersAndArrowsStayInTheirOwn)
{
    // By their places the stops are about and hide, then twin2, key1, key2, twin1, twinStar and
    // twinHash. Tab runs through all of them and wraps at the end; arrows wrap within the panel,
    // so Right on hide goes to about and Down on twinHash goes to twin2.
    const FocusCase cases[] = {
        {"Tab leaves the command panel for the hidden 2", "hide", Qt::Key_Tab, {}, "twin2"},
        {"Tab wraps around the window", "twinHash", Qt::Key_Tab, {}, "about"},
        {"Shift+Tab wraps back", "about", Qt::Key_Backtab, Qt::ShiftModifier, "twinHash"},
        {"Right goes on in tab order", "key2", Qt::Key_Right, {}, "twin1"},
        {"Down wraps within the keypad", "twinHash", Qt::Key_Down, {}, "twin2"},
        {"Left wraps back within the keypad", "twin2", Qt::Key_Left, {}, "twinHash"},
        {"Right wraps within the command panel", "hide", Qt::Key_Right, {}, "about"},
        {"Up", "hide", Qt::Key_Up, {}, "about"},
        {"keypad 8 without NumLock is Up", "key1", Qt::Key_Up, Qt::KeypadModifier, "twin2"},
        {"Alt+Right does not move", "key1", Qt::Key_Right, Qt::AltModifier, "key1"},
        {"Ctrl+Tab does not move", "key1", Qt::Key_Tab, Qt::ControlModifier, "key1"},
    };
    for (const FocusCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Controls carry their component name as Qt object name, which is how a table of plain
        // text can point to them.
        auto *from = window->findChild<QWidget *>(c.from);
        ASSERT_TRUE(from);
        from->setFocus();
        press(from, c.key, {}, c.mods);
        // Checked first because the next step reads the name of the focused widget.
        ASSERT_TRUE(focus());
        EXPECT_EQ(focus()->objectName(), QString::fromLatin1(c.to));
    }
    EXPECT_EQ(keys.total(), 0) << "moving the focus presses nothing";
}

TEST_F(KeypadWindow, FocusSkipsWhatCannotTakeIt)
{
    // The order is key2, twin1, twinStar. With the middle one disabled, Tab and Left both have to
    // step over it, each in its own direction.
    twin1->SetEnabled(false);
    key2->SetFocus();
    press(focus(), Qt::Key_Tab, {});
    EXPECT_EQ(focus(), twinStar);
    press(focus(), Qt::Key_Left, {});
    EXPECT_EQ(focus(), key2);
}

// Enter and Escape in a window with a default and a cancel button.
struct DialogCase {
    const char *what;
    const char *focused; // "" for the window itself
    Qt::Key key;
    Mods mods;
    // When false, the button named cancel is still there but does not have the role, so its name
    // and caption must not count.
    bool hasCancel;
    const char *pressed;
};

TEST(KeyRoutes, EnterAndEscapeReachTheDefaultAndCancelButtons)
{
    // Enter goes to the default button only if no button has the focus, while Escape reaches the
    // cancel button from another button as well.
    const DialogCase cases[] = {
        {"Enter presses the default", "", Qt::Key_Return, {}, true, "ok"},
        {"keypad Enter too", "", Qt::Key_Enter, Qt::KeypadModifier, true, "ok"},
        {"not with Shift", "", Qt::Key_Return, Qt::ShiftModifier, true, ""},
        {"a focused button keeps Enter", "other", Qt::Key_Return, {}, true, "other"},
        {"Escape presses the cancel button", "other", Qt::Key_Escape, {}, true, "cancel"},
        {"Escape without one does nothing", "", Qt::Key_Escape, {}, false, ""},
    };
    for (const DialogCase &c : cases) {
        SCOPED_TRACE(c.what);
        TTestWindow w;
        Presses keys;
        keys.button<TButton>(&w, &w, "ok", "OK", {0, 0, 60, 25})->SetDefault(true);
        keys.button<TButton>(&w, &w, "cancel", "Cancel", {0, 30, 60, 25})->SetCancel(c.hasCancel);
        keys.button<TButton>(&w, &w, "other", "Other", {0, 60, 60, 25});
        QWidget *target = &w;
        if (*c.focused)
            target = w.findChild<QWidget *>(c.focused);
        // The window is never shown here, so this only notes the widget as the window's focus
        // widget; the key is then sent straight to target.
        target->setFocus();
        press(target, c.key, {}, c.mods);
        EXPECT_EQ(keys.only(), QString::fromLatin1(c.pressed));
    }
}

// Each way runs in a new window with a second button, which shows a press that goes astray.
TEST(KeyRoutes, EveryWayOfPressingAFocusedButtonClicksOncePerPress)
{
    struct Case {
        const char *what;
        std::function<void(TBitBtn *)> act;
        int clicks;
    };
    auto keyOn = [](Qt::Key key, const char *text, Mods mods = {}) {
        // Key, text and modifiers are copied into the returned function, which runs long after
        // keyOn has ended.
        return [=](TBitBtn *b) { press(b, key, QString::fromLatin1(text), mods); };
    };
    // The mouse events are given to the native window, so the centre of the button has to be in
    // window coordinates.
    auto centreIn = [](TBitBtn *b) { return b->mapTo(b->window(), b->rect().center()); };
    const Case cases[] = {
        {"Space", keyOn(Qt::Key_Space, " "), 1},
        {"Enter", keyOn(Qt::Key_Return, "\r"), 1},
        {"keypad Enter", keyOn(Qt::Key_Enter, "\r", Qt::KeypadModifier), 1},
        {"Shift+Enter", keyOn(Qt::Key_Return, "\r", Qt::ShiftModifier), 0},
        {"Alt+Space", keyOn(Qt::Key_Space, " ", Qt::AltModifier), 0},
        {"mouse click",
         [&](TBitBtn *b) {
             QTest::mouseClick(b->window()->windowHandle(), Qt::LeftButton, {}, centreIn(b));
         },
         1},
        {"double-click",
         [&](TBitBtn *b) {
             // A double-click is two presses of the button, and both count.
             QTest::mouseDClick(b->window()->windowHandle(), Qt::LeftButton, {}, centreIn(b));
         },
         2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TTestWindow w;
        Presses keys;
        TBitBtn *b = keys.button(&w, &w, "b", "&Go", {10, 10, 60, 25});
        keys.button(&w, &w, "other", "&Stay", {10, 40, 60, 25});
        w.show();
        // The mouse cases need the native window, which is there once the window has been shown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        b->SetFocus();
        c.act(b);
        EXPECT_EQ(keys.count["b"], c.clicks);
        EXPECT_EQ(keys.count["other"], 0);
    }
}

TEST(KeyRoutes, CloseKindClosesTheWindowInsteadOfAnythingElse)
{
    TTestWindow w;
    Presses keys;
    TBitBtn *close = keys.button(&w, &w, "close", "", {0, 0, 60, 25});
    close->SetKind(bkClose);
    // Set so that the test can show it is not used: closing must leave modalResults empty.
    close->SetModalResult(mrAbort);
    EXPECT_EQ(close->Caption(), "&Close");
    // The caption was empty when the button was made, so the C can only come from the stock
    // caption "&Close".
    QKeyEvent altC(QEvent::KeyPress, Qt::Key_C, Qt::AltModifier, "c");
    EXPECT_TRUE(KeyRoutes::mnemonic(&w, &altC));
    EXPECT_EQ(w.closes, 1);
    EXPECT_TRUE(w.modalResults.empty());
    EXPECT_EQ(keys.total(), 0) << "no click handler after closing";

    // Any other kind (Help, with no help to show) hands its modal result to
    // the window before OnClick.
    TBitBtn *help = keys.button(&w, &w, "help", "", {0, 30, 60, 25});
    help->SetKind(bkHelp);
    help->SetModalResult(mrOk);
    // The handler copies the results as they are when it runs, so mrOk in the copy proves that it
    // was handed over first.
    std::vector<int> seenByHandler;
    help->OnClick.set([&](QObject *) { seenByHandler = w.modalResults; });
    help->click();
    EXPECT_EQ(seenByHandler, std::vector<int>{mrOk});

    // A window that is no form: the Close button is a plain button.
    TWinControl bare;
    Presses bareKeys;
    TBitBtn *lone = bareKeys.button(&bare, &bare, "lone", "", {0, 0, 60, 25});
    lone->SetKind(bkClose);
    // With no form to close, the click must reach the ordinary handler and be counted.
    lone->click();
    EXPECT_EQ(bareKeys.count["lone"], 1);
}

} // namespace
