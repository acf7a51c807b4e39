/*
 * Sends keystrokes and mouse clicks to the real keypad window and checks which key reacts, what
 * plays and where the focus ends up. The plays are recorded in m_sound, and pressed() works back
 * from a recorded clip to the key that owns it; the command keys have no clip and are known by
 * their effect, the About window opening or the keypad hiding. The forms outlive a single test, so
 * focus, visibility and the record carry over unless a test sets them before it acts. The stored
 * layouts, the tab order and the arrow keys are covered too.
 */
#include "framework/authoring/Writer.h"
#include "tests/app/ProgramWindows.h"

#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// Watches the About window for the length of one test and leaves the keypad hidden afterwards, so
// that the next test has to activate it again.
class KeypadWindow : public ProgramWindows {
protected:
    void SetUp() override
    {
        // The About key opens the About window modally: note it and close it
        // again, so that the key's handler returns.
        m_aboutWatch = std::make_unique<ShowWatch>(frmAbout, [this] {
            // Counted as the window is shown, so a test can tell one opening from none or from
            // two.
            ++m_aboutOpenings;
            EXPECT_TRUE(frmAbout->isModal());
            // The Show event arrives while the window is still on its way up. The zero timer puts
            // the closing off until the modal loop runs, which it then ends; without it the key's
            // handler would wait there for good.
            QTimer::singleShot(0, frmAbout, [] { frmAbout->Close(); });
        });
    }
    void TearDown() override
    {
        // The callback holds this fixture's pointer, so the filter has to come off the form, which
        // lives on, before the fixture goes.
        m_aboutWatch.reset();
        frmMain->Hide();
    }

    // Gives null for a name that no key has.
    static TSndBitBtn *named(const QString &name) { return frmMain->findChild<TSndBitBtn *>(name); }

    // The keys whose own clips the recorded plays handed over, by name; an
    // empty clip hands over none and only stops what plays: that is the
    // command key whose action was seen.
    QStringList pressed(int aboutOpenings, bool hidden) const
    {
        // Names come out in the order of the plays. A typed 5 yields SndBitBtn5 and a click on the
        // visible key btn5, though both clips sound alike.
        QStringList out;
        const QList<TSndBitBtn *> keys = frmMain->findChildren<TSndBitBtn *>();
        for (const RecordingSoundOutput::Call &call : m_sound.calls()) {
            // A Stop carries no clip to look up, so the caller's observations decide: an opened
            // About window first, then a hidden keypad. If neither happened the name is "?", which
            // no row expects.
            if (call.kind == RecordingSoundOutput::Kind::Stop) {
                out += aboutOpenings ? QStringLiteral("SndBitBtn13")
                       : hidden      ? QStringLiteral("SndBitBtn14")
                                     : QStringLiteral("?");
                continue;
            }
            // The match is on the key's own clip object and not on what it sounds like, as a
            // hidden twin and its visible key hold equal bytes and would both be named.
            for (TSndBitBtn *k : keys)
                if (k->Sound()->Stream()->Memory() == call.image)
                    out += k->Name();
        }
        return out;
    }

    // Runs a callback each time the watched window gets a Show event, by way of an event filter,
    // so the window's own class needs no hook for the tests.
    class ShowWatch : public QObject {
    public:
        ShowWatch(QWidget *watched, std::function<void()> onShow)
            : m_watched(watched), m_onShow(std::move(onShow))
        {
            watched->installEventFilter(this);
        }
        // The watched window is not owned and must still exist here; the filter is taken off by
        // the same object that put it on.
        ~ShowWatch() override { m_watched->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                m_onShow();
            // False passes the event on to the window. True would swallow it, and the window would
            // never handle being shown.
            return false;
        }

    private:
        QWidget *m_watched;
        std::function<void()> m_onShow;
    };

    // Held by pointer so that TearDown can end the watch at a chosen moment.
    std::unique_ptr<ShowWatch> m_aboutWatch;
    int m_aboutOpenings = 0;
};

} // namespace

// Writes each live form out in the stored format and compares it with the resource it was made
// from. Any property that a reader or writer drops, reorders or changes shows up as a difference.
TEST_F(KeypadWindow, StoredLayoutsWriteBackByteForByte)
{
    // The creation handler switched the tray icon on (with no tray on this
    // platform it waits for one); the stored layout has it off.
    ASSERT_TRUE(frmMain->TaskIcon->Active());
    frmMain->TaskIcon->SetActive(false);
    // The name is both the resource's name under :/layouts/ and the base name of the file left
    // behind on a mismatch.
    const QList<std::pair<const char *, TForm *>> forms = {{"TfrmMain", frmMain},
                                                           {"TfrmAbout", frmAbout}};
    for (const auto &[name, form] : forms) {
        QFile stored(QStringLiteral(":/layouts/") + QLatin1String(name));
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly)) << name;
        const QByteArray written = writeLayout(form);
        if (written != stored.readAll()) {
            // Left for `layoutc print`, to see where the text form strays.
            QFile out(QDir::temp().filePath(QLatin1String(name) + QStringLiteral(".written")));
            // If the temporary file cannot be written the failure is still reported; only the copy
            // to look at is lost.
            if (out.open(QIODevice::WriteOnly))
                out.write(written);
            ADD_FAILURE() << name << " written back differently; see "
                          << out.fileName().toStdString();
        }
    }
    // The window is shared with other tests, so the icon goes back to the state the creation
    // handler had left it in.
    frmMain->TaskIcon->SetActive(true);
}

// Pairs each hidden key, which typing presses, with the visible key it doubles.
TEST_F(KeypadWindow, TwinsCarryTheirKeysClipsAndCommandKeysNone)
{
    // The numbers in the names do not follow the digits throughout: SndBitBtn7 is the twin of the
    // 9 and SndBitBtn9 that of the 7, while 10, 11 and 12 stand for #, 0 and *.
    const QList<std::pair<TSndBitBtn *, TSndBitBtn *>> twins = {
        {frmMain->SndBitBtn1, frmMain->btn1},  {frmMain->SndBitBtn2, frmMain->bnt2},
        {frmMain->SndBitBtn3, frmMain->btn3},  {frmMain->SndBitBtn4, frmMain->btn4},
        {frmMain->SndBitBtn5, frmMain->btn5},  {frmMain->SndBitBtn6, frmMain->btn6},
        {frmMain->SndBitBtn7, frmMain->btn9},  {frmMain->SndBitBtn8, frmMain->btn8},
        {frmMain->SndBitBtn9, frmMain->btn7},  {frmMain->SndBitBtn10, frmMain->btnhash},
        {frmMain->SndBitBtn11, frmMain->btn0}, {frmMain->SndBitBtn12, frmMain->btnastrisk},
    };
    for (const auto &[twin, key] : twins) {
        // Checked before the comparison below, since two empty clips would be equal as well.
        EXPECT_EQ(clipBytes(key).size(), 844) << key->Name().toStdString();
        EXPECT_EQ(clipBytes(twin), clipBytes(key)) << twin->Name().toStdString();
        // Equal bytes in separate objects: pressed() relies on this to tell a twin from its
        // visible key.
        EXPECT_NE(twin->Sound(), key->Sound()) << "each key owns its clip object";
    }
    // Having no clip is what makes a command key show up in the record as a mere Stop.
    EXPECT_TRUE(clipBytes(frmMain->SndBitBtn13).isEmpty());
    EXPECT_TRUE(clipBytes(frmMain->SndBitBtn14).isEmpty());
}

// Every key press of the keypad window: which key it presses, the clip that
// plays, and where the focus is afterwards.
TEST_F(KeypadWindow, KeysPressTheirKeysAndPlayTheirClips)
{
    constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
    constexpr Qt::KeyboardModifiers alt = Qt::AltModifier;
    constexpr Qt::KeyboardModifiers pad = Qt::KeypadModifier;
    // One row is one keystroke from a given focus. With btn5 focused, typing "5" presses the twin
    // SndBitBtn5 and the focus stays; Enter there presses btn5 itself and the focus moves to
    // SndBitBtn1. Both play the clip of 5, so only the key's name and the focus tell them apart.
    const struct {
        const char *focus;
        Qt::Key key;
        // Given apart from the key code because the two can differ: Alt with 0 comes without text
        // here and still has to press the 0.
        const char *text;
        Qt::KeyboardModifiers modifiers;
        const char *pressed; // "" for no key
        char tone;           // the symbol whose clip plays, 0 for none
        const char *focusAfter;
    } rows[] = {
        // Typed characters press the hidden twins and leave the focus.
        {"SndBitBtn13", Qt::Key_1, "1", none, "SndBitBtn1", '1', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_2, "2", none, "SndBitBtn2", '2', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_3, "3", none, "SndBitBtn3", '3', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_4, "4", none, "SndBitBtn4", '4', "SndBitBtn13"},
        {"btn5", Qt::Key_5, "5", none, "SndBitBtn5", '5', "btn5"},
        {"SndBitBtn13", Qt::Key_6, "6", none, "SndBitBtn6", '6', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_7, "7", none, "SndBitBtn9", '7', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_8, "8", none, "SndBitBtn8", '8', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_9, "9", none, "SndBitBtn7", '9', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_0, "0", none, "SndBitBtn11", '0', "SndBitBtn13"},
        {"SndBitBtn2", Qt::Key_Asterisk, "*", none, "SndBitBtn12", '*', "SndBitBtn2"},
        {"SndBitBtn13", Qt::Key_NumberSign, "#", none, "SndBitBtn10", '#', "SndBitBtn13"},
        // With Alt, and from the numeric keypad with NumLock on.
        {"SndBitBtn13", Qt::Key_NumberSign, "#", alt, "SndBitBtn10", '#', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_Asterisk, "*", alt, "SndBitBtn12", '*', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_0, "", alt, "SndBitBtn11", '0', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_Asterisk, "*", pad, "SndBitBtn12", '*', "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_8, "8", pad, "SndBitBtn8", '8', "SndBitBtn13"},
        // The command keys' mnemonics, either case, with or without Alt.
        {"btn5", Qt::Key_A, "a", none, "SndBitBtn13", 0, "btn5"},
        {"SndBitBtn2", Qt::Key_A, "A", alt, "SndBitBtn13", 0, "SndBitBtn2"},
        {"btn5", Qt::Key_H, "h", none, "SndBitBtn14", 0, "btn5"},
        {"SndBitBtn2", Qt::Key_H, "H", none, "SndBitBtn14", 0, "SndBitBtn2"},
        // Characters no key takes.
        {"SndBitBtn13", Qt::Key_X, "x", none, "", 0, "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_Plus, "+", none, "", 0, "SndBitBtn13"},
        // Space and Enter press the focused key, hidden or not; a visible
        // keypad key hands the focus on to the hidden "1".
        {"SndBitBtn13", Qt::Key_Return, "\r", none, "SndBitBtn13", 0, "SndBitBtn13"},
        {"SndBitBtn14", Qt::Key_Space, " ", none, "SndBitBtn14", 0, "SndBitBtn14"},
        {"SndBitBtn2", Qt::Key_Space, " ", none, "SndBitBtn2", '2', "SndBitBtn2"},
        {"btn5", Qt::Key_Enter, "\r", pad, "btn5", '5', "SndBitBtn1"},
        {"btnhash", Qt::Key_Space, " ", none, "btnhash", '#', "SndBitBtn1"},
        // Enter with Shift, and Escape: nothing.
        {"SndBitBtn2", Qt::Key_Return, "\r", Qt::ShiftModifier, "", 0, "SndBitBtn2"},
        {"SndBitBtn2", Qt::Key_Escape, "\x1b", none, "", 0, "SndBitBtn2"},
        // With NumLock off the keypad's 8 is Up: the previous key of the panel.
        {"btn5", Qt::Key_Up, "", pad, "", 0, "btn4"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.focus) + " + \"" + row.text + "\"" +
                     (row.modifiers & alt ? " with Alt" : ""));
        // The row before may have hidden the window through its H key, so it is brought back
        // before the focus is set.
        activate(frmMain);
        TSndBitBtn *start = named(QString::fromLatin1(row.focus));
        ASSERT_TRUE(start);
        start->SetFocus();
        // Cleared only after the window is up and focused, so that whatever is recorded from here
        // on comes from the keystroke.
        m_sound.clear();
        m_aboutOpenings = 0;

        key(frmMain, row.key, QString::fromLatin1(row.text), row.modifiers);

        // Has to be read before the window is activated again at the end of the row, which would
        // show it.
        const bool hidden = !frmMain->isVisible();
        const QStringList keys = pressed(m_aboutOpenings, hidden);
        EXPECT_EQ(keys.join(u','), QString::fromLatin1(row.pressed));
        // A play without a clip reads "-". Typing "a" presses SndBitBtn13 with tone 0, so "-" is
        // expected; "x" presses nothing and the record stays empty.
        EXPECT_EQ(played(), row.tone ? QString(QChar(row.tone)) : keys.isEmpty() ? "" : "-");
        if (row.tone) {
            // Goes beyond the symbol and compares the bytes handed to the output, so a clip cut
            // short would fail.
            for (const RecordingSoundOutput::Call &call : m_sound.calls())
                EXPECT_EQ(imageOf(call), clipBytes(keyOf(QChar(row.tone))));
        }
        // Checked in every row, so an About window opened by some other key is caught too.
        EXPECT_EQ(m_aboutOpenings, QLatin1String(row.pressed) == "SndBitBtn13" ? 1 : 0);
        EXPECT_EQ(hidden, QLatin1String(row.pressed) == "SndBitBtn14");
        // Hidden and shown again, the window still has its focused key.
        activate(frmMain);
        EXPECT_EQ(focusName(frmMain), QString::fromLatin1(row.focusAfter));
    }
}

TEST_F(KeypadWindow, TabVisitsEveryKeyInTheWindowsOrderAndWraps)
{
    // All 26 keys: the two command keys, then the hidden 2 ahead of the twelve visible keys, then
    // the other eleven twins. The visible ones go 6, 9, 8, 7, so 9 comes before 7.
    const QStringList order = {
        "SndBitBtn13", "SndBitBtn14", "SndBitBtn2", "btn1",       "bnt2",       "btn3",
        "btn4",        "btn5",        "btn6",       "btn9",       "btn8",       "btn7",
        "btnhash",     "btn0",        "btnastrisk", "SndBitBtn1", "SndBitBtn3", "SndBitBtn4",
        "SndBitBtn5",  "SndBitBtn6",  "SndBitBtn7", "SndBitBtn8", "SndBitBtn9", "SndBitBtn10",
        "SndBitBtn11", "SndBitBtn12"};
    // Reversed, the list would end with the About key, but the walk starts there. Moving it to the
    // front gives SndBitBtn13, SndBitBtn12, SndBitBtn11 and so on down to SndBitBtn14.
    QStringList backwards = order;
    std::reverse(backwards.begin(), backwards.end());
    backwards.prepend(backwards.takeLast()); // from the About key back to the last twin
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList visits;
    } rows[] = {
        {Qt::Key_Tab, Qt::NoModifier, order},
        {Qt::Key_Backtab, Qt::ShiftModifier, backwards},
    };
    activate(frmMain);
    for (const auto &row : rows) {
        frmMain->SndBitBtn13->SetFocus();
        QStringList visited;
        // The focus is noted before each key, so the first entry is the starting key, and the last
        // of the 26 presses should bring the focus back to it.
        for (qsizetype i = 0; i < order.size(); ++i) {
            visited += focusName(frmMain);
            key(frmMain, row.key, {}, row.modifiers);
        }
        EXPECT_EQ(visited, row.visits);
        EXPECT_EQ(focusName(frmMain), "SndBitBtn13") << "wraps around";
    }
    // Moving the focus must not press anything; even a command key would leave a Stop in the
    // record.
    EXPECT_TRUE(m_sound.calls().empty());
}

// Each panel is a ring of its own, with Right and Down going forward and Left and Up going back.
// The two command keys form one, where either direction reaches the other key. The rest form the
// second: btnastrisk leads on to SndBitBtn1, and SndBitBtn12 back round to SndBitBtn2.
TEST_F(KeypadWindow, ArrowsMoveWithinTheFocusedKeysPanelAndWrap)
{
    const struct {
        const char *from;
        Qt::Key key;
        const char *to;
    } rows[] = {
        {"SndBitBtn13", Qt::Key_Right, "SndBitBtn14"},
        {"SndBitBtn14", Qt::Key_Down, "SndBitBtn13"},
        {"SndBitBtn13", Qt::Key_Left, "SndBitBtn14"},
        {"SndBitBtn14", Qt::Key_Up, "SndBitBtn13"},
        {"SndBitBtn2", Qt::Key_Right, "btn1"},
        {"btn6", Qt::Key_Down, "btn9"},
        {"btn1", Qt::Key_Up, "SndBitBtn2"},
        {"SndBitBtn12", Qt::Key_Right, "SndBitBtn2"},
        {"SndBitBtn2", Qt::Key_Left, "SndBitBtn12"},
        {"btnastrisk", Qt::Key_Down, "SndBitBtn1"},
    };
    activate(frmMain);
    for (const auto &row : rows) {
        named(QString::fromLatin1(row.from))->SetFocus();
        key(frmMain, row.key);
        EXPECT_EQ(focusName(frmMain), QString::fromLatin1(row.to)) << row.from;
    }
    EXPECT_TRUE(m_sound.calls().empty());
}

// Clicks and typing in a row, each press with its whole clip.
TEST_F(KeypadWindow, ClickThenEnterPlaysTheKeyThenTheHiddenOne)
{
    activate(frmMain);
    QWindow *window = frmMain->windowHandle();
    // The clicks go to the native window, so the key's centre has to be given in the window's
    // coordinates, not the key's.
    auto centreOf = [](QWidget *w) { return w->mapTo(frmMain, w->rect().center()); };
    // The steps build on each other and must stay in this order. The click on 5 hands the focus to
    // the hidden 1, which is why the Enter after it plays 1 and not 5. A double-click counts as
    // two presses, hence "88".
    const struct {
        const char *what;
        std::function<void()> action;
        const char *played;
    } steps[] = {
        {"click on 5",
         [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(frmMain->btn5)); }, "5"},
        {"Enter", [&] { key(frmMain, Qt::Key_Return, QStringLiteral("\r")); }, "1"},
        {"5 typed three times",
         [&] {
             for (int i = 0; i < 3; ++i)
                 key(frmMain, Qt::Key_5, QStringLiteral("5"));
         },
         "555"},
        {"double-click on 8",
         [&] { QTest::mouseDClick(window, Qt::LeftButton, {}, centreOf(frmMain->btn8)); }, "88"},
    };
    for (const auto &step : steps) {
        // Only the record is cleared between steps; the focus is left where the last step put it.
        m_sound.clear();
        step.action();
        EXPECT_EQ(played(), step.played) << step.what;
        // Holds after every step: a click moves the focus to the hidden 1, while typing and Enter
        // leave it there.
        EXPECT_EQ(focusName(frmMain), "SndBitBtn1") << step.what;
    }
}

TEST_F(KeypadWindow, FirstActivationFocusesTheAboutKeySoEnterOpensAbout)
{
    // A window as the program makes it, never shown before.
    std::unique_ptr<TfrmMain> fresh(newForm<TfrmMain>(nullptr));
    // Nothing sets the focus by hand here. The shared window would not do, as other tests have
    // already moved its focus about.
    activate(fresh.get());
    EXPECT_EQ(focusName(fresh.get()), "SndBitBtn13");
    key(fresh.get(), Qt::Key_Return, QStringLiteral("\r"));
    // The watch sits on the shared About form, so an opening from this second keypad window is
    // counted and closed as well.
    EXPECT_EQ(m_aboutOpenings, 1);
    EXPECT_EQ(played(), "-");
}
