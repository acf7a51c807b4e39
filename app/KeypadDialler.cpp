#include "app/KeypadDialler.h"

#include "app/DialText.h"
#include "framework/core/Exceptions.h"
#include "framework/forms/Application.h"
#include "framework/forms/Form.h"
#include "sound/Sndbtn.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QShortcut>
#include <QUrl>
#include <QWindow>
#include <cstring>

namespace {

// How long to wait before the next try while the window is not yet on the
// screen.
constexpr int ShowPollMs = 20;

} // namespace

KeypadDialler::KeypadDialler(TForm *form, std::function<Keys()> keys)
    : QObject(form), m_form(form), m_findKeys(std::move(keys))
{
    m_timer.setSingleShot(true);
    // A coarse timer may end a pause up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    // Qt calls these; what they raise goes to the error box (guarded).
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded(this, [this] { next(); }); });

    // Escape does nothing in the keypad window unless a number is dialled.
    m_escape = new QShortcut(QKeySequence(Qt::Key_Escape), form);
    m_escape->setEnabled(false);
    connect(m_escape, &QShortcut::activated, this, [this] { guarded(this, [this] { stop(); }); });
    for (const QKeySequence &sequence :
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
        auto *paste = new QShortcut(sequence, form);
        // Held down, the keys dial the clipboard once, as a held key does.
        paste->setAutoRepeat(false);
        connect(paste, &QShortcut::activated, this,
                [this] { guarded(this, [this] { this->paste(); }); });
    }
    form->setAcceptDrops(true);
    form->installEventFilter(this);
}

void KeypadDialler::dialText(const QString &text)
{
    const DialString number = readDialText(text);
    if (!number.ok())
        throw Exception(number.error);
    dial(number.steps);
}

void KeypadDialler::dial(const QList<DialStep> &steps)
{
    if (m_keys.keypad.isEmpty() && m_findKeys) {
        const Keys keys = m_findKeys();
        m_keys.keypad = keys.keypad;
        // From now on a press made while a number plays follows it.
        for (TSndBitBtn *key : keys.keypad + keys.twins) {
            if (key)
                key->takePress = [this](TSndBitBtn *pressed) { return takePress(pressed); };
        }
    }
    for (const DialStep &step : steps) {
        if (step.kind == DialStep::Pause) {
            m_steps.append(Step());
            continue;
        }
        TSndBitBtn *key = m_keys.visibleKey(step.symbol);
        if (key)
            m_steps.append(Step{key, key});
    }
    start();
}

void KeypadDialler::start()
{
    if (m_busy || m_steps.isEmpty())
        return;
    m_busy = true;
    m_shownWaited = 0;
    m_escape->setEnabled(true);
    m_timer.start(0);
}

void KeypadDialler::stop()
{
    m_steps.clear();
    m_timer.stop();
    if (m_busy)
        finish();
}

void KeypadDialler::finish()
{
    m_busy = false;
    m_escape->setEnabled(false);
}

void KeypadDialler::next()
{
    if (Application && Application->Terminated()) {
        stop();
        return;
    }
    if (m_steps.isEmpty()) {
        finish();
        return;
    }
    // A number dialled as the window comes up waits until it is on the
    // screen, so that its keys are seen going down.
    QWindow *window = m_form->windowHandle();
    if (m_form->isVisible() && window && !window->isExposed() && m_shownWaited < ShowWaitMs) {
        m_shownWaited += ShowPollMs;
        m_timer.start(ShowPollMs);
        return;
    }
    const Step step = m_steps.takeFirst();
    if (!step.player) {
        m_timer.start(DialPauseMs);
        return;
    }
    step.shown->setDown(true);
    step.shown->repaint();
    // The key's own play: the same clip, and the same silence kept after
    // the previous tone, as a press of the key. It returns when the tone has
    // been heard; input that came meanwhile is handled before the next step.
    step.player->Play();
    step.shown->setDown(false);
    step.shown->update();
    m_timer.start(0);
}

bool KeypadDialler::takePress(TSndBitBtn *key)
{
    if (!m_busy)
        return false;
    const qsizetype visible = m_keys.keypad.indexOf(key);
    const char symbol = visible >= 0 ? Keys::Symbols[visible] : Keys::twinSymbol(key);
    TSndBitBtn *shown = m_keys.visibleKey(symbol);
    if (!shown)
        return false;
    m_steps.append(Step{key, shown});
    return true;
}

void KeypadDialler::paste()
{
    dialText(QGuiApplication::clipboard()->text());
}

bool KeypadDialler::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (drag->mimeData()->hasText() || drag->mimeData()->hasUrls())
            drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *data = drop->mimeData();
        QString text = data->text();
        if (text.isEmpty() && data->hasUrls() && !data->urls().isEmpty())
            text = data->urls().first().toString();
        drop->acceptProposedAction();
        // Read once the drop is complete: an error box must not hold up the
        // program the text came from.
        QTimer::singleShot(0, this, [this, text] { guarded(this, [&] { dialText(text); }); });
        return true;
    }
    default:
        return false;
    }
}

char KeypadDialler::Keys::twinSymbol(const TSndBitBtn *twin)
{
    const QString caption = twin->Caption();
    const qsizetype amp = caption.indexOf(u'&');
    if (amp < 0 || amp + 1 >= caption.size())
        return 0;
    const char symbol = caption[amp + 1].toLatin1();
    return symbol != 0 && std::strchr(Symbols, symbol) ? symbol : 0;
}

TSndBitBtn *KeypadDialler::Keys::visibleKey(char symbol) const
{
    const char *at = symbol ? std::strchr(Symbols, symbol) : nullptr;
    if (!at || at - Symbols >= keypad.size())
        return nullptr;
    return keypad[at - Symbols];
}
