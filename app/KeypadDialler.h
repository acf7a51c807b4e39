#pragma once

#include "sound/DialString.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

class QShortcut;
class TForm;
class TSndBitBtn;

// Dials whole numbers on the keypad window. A number plays one step at a
// time from the event loop, so the window stays live between tones: each key
// is drawn pressed while its own clip plays (the same clip, and the same
// silence after the previous tone, as a typed key), and a pause waits
// DialPauseMs. Escape in the window stops the rest. A number handed over
// while one plays follows it, and so do keys typed or clicked meanwhile:
// played at once they would cut into the number the telephone is taking.
//
// In the window, Ctrl+V and Shift+Insert dial the clipboard's text, and text
// dropped on the window dials.
class KeypadDialler : public QObject {
    Q_OBJECT
public:
    struct Keys {
        // The order of the visible keys.
        static constexpr char Symbols[] = "123456789*0#";
        // The twelve visible keypad keys in the order of Symbols.
        QList<TSndBitBtn *> keypad;
        // Keys that play the same clips, each known by the mnemonic of its
        // caption ("&5").
        QList<TSndBitBtn *> twins;

        // The symbol of a twin by the mnemonic of its caption; 0 for none.
        static char twinSymbol(const TSndBitBtn *twin);
        // The visible key of a symbol, or null.
        TSndBitBtn *visibleKey(char symbol) const;
    };
    // keys gives the window's keys once its layout has made them; it is
    // asked when the first number is dialled.
    KeypadDialler(TForm *form, std::function<Keys()> keys);

    // Reads text as a number with the user's prefix and queues it; text
    // that cannot be dialled raises the error that says why, and nothing of
    // it is dialled.
    void dialText(const QString &text);
    // Queues the steps behind what is being dialled.
    void dial(const QList<DialStep> &steps);
    // Drops the rest; a tone that plays ends as it is.
    void stop();
    // A number (or a key behind it) is still to be heard.
    bool busy() const { return m_busy; }

    // What the next step waits for the window to be on the screen, at most.
    static constexpr int ShowWaitMs = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Step {
        TSndBitBtn *player = nullptr; // null for a pause
        TSndBitBtn *shown = nullptr;  // the visible key drawn pressed
    };

    void next();
    void finish();
    bool takePress(TSndBitBtn *key);
    void paste();
    void start();

    TForm *m_form;
    std::function<Keys()> m_findKeys;
    Keys m_keys;
    QList<Step> m_steps;
    QTimer m_timer;
    QShortcut *m_escape;
    bool m_busy = false;
    int m_shownWaited = 0;
};
