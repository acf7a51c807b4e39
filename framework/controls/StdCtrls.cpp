#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Colors.h"

#include "platform/process/StartupMarks.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTextOption>

TLabel::TLabel(TComponent *owner) : QWidget(nullptr), TControl(this, owner)
{
    setFocusPolicy(Qt::NoFocus);
    SetBounds(0, 0, 65, 17);
    adjustSize();
}

TLabel::~TLabel() = default;

void TLabel::SetTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    m_transparent = transparent;
    update();
}

QString TLabel::shownText() const
{
    // What is drawn: "&x" shows as an underlined x, "&&" as one "&".
    QString text;
    const QString &caption = Caption();
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        text += caption.at(i);
    }
    return text;
}

QSize TLabel::textSize() const
{
    markStartupOnce("first text measured");
    const QFontMetrics metrics(font());
    // Measured without the markers, since drawText() hides them too; counting them would make the
    // label wider than its text.
    return {metrics.horizontalAdvance(shownText()), metrics.height()};
}

void TLabel::Loaded()
{
    // The inherited call comes first because adjustSize() does nothing while csLoading is still
    // set.
    TControl::Loaded();
    adjustSize();
}

void TLabel::adjustSize()
{
    // The stored size is the one the layout was designed with; the text in
    // this system's fonts decides once everything is read.
    if (isLoading())
        return;
    const QSize s = textSize();
    SetBounds(Left(), Top(), s.width(), s.height());
}

void TLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(rect(), ColorToQColor(clBtnFace));
    painter.setFont(font());
    painter.setPen(isEnabled() ? Font()->qcolor() : ColorToQColor(clGrayText));
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter.drawText(rect(), flags, Caption());
}

void TLabel::textChanged()
{
    shownTextChanged();
}

void TLabel::shownTextChanged()
{
    // Screen readers read what is drawn.
    setAccessibleName(shownText());
    adjustSize();
    update();
}

void TLabel::fontChanged()
{
    adjustSize();
    update();
}

// ---------------------------------------------------------------------------

TMemo::TMemo(TComponent *owner) : QPlainTextEdit(nullptr), TControl(this, owner)
{
    SetTabStop(true);
    setTabChangesFocus(true);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    document()->setDocumentMargin(2);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Wrapping and the hidden scroll bars match the initial values of m_wordWrap and m_scrollBars.
    // The setters return early on an equal value, so they would never apply these defaults
    // themselves.
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() = default;

QStringList TMemo::Lines() const
{
    const QString text = toPlainText();
    // Splitting an empty string would give one empty line instead of none. A final "\n" does
    // count: "a\n" gives "a" and an empty line.
    if (text.isEmpty())
        return {};
    return text.split(u'\n');
}

void TMemo::SetLines(const QStringList &lines)
{
    // Setting the text again would reset the cursor and the undo history, so equal lines leave the
    // editor alone.
    if (lines == Lines())
        return;
    setPlainText(lines.join(u'\n'));
}

void TMemo::SetReadOnly(bool readOnly)
{
    if (readOnly == isReadOnly())
        return;
    // This call sets interaction flags of its own, so the selection flags below must come after
    // it. On the way back to editable, the flags it sets are enough.
    setReadOnly(readOnly);
    // Read-only text can still be selected, with the mouse and the keyboard.
    if (readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TMemo::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    realignParent(this);
}

void TMemo::SetBounds(int left, int top, int width, int height)
{
    TControl::SetBounds(left, top, width, height);
    realignParent(this);
}

void TMemo::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    TControl::SetVisible(visible);
    realignParent(this);
}

namespace {

// Keys that carry no printable text, so the text test in keyPressEvent() would miss them. Tab and
// Escape are left out on purpose: they belong to the window.
bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return false;
    }
}

} // namespace

void TMemo::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Alt combinations (Ctrl+Alt types characters on some layouts) and
    // Escape are the window's.
    const bool alt = (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier);
    if (alt || event->key() == Qt::Key_Escape) {
        // An ignored key event goes on to the parent widget, which is how Alt and a letter typed
        // here can reach a button.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // For an editable memo, and for Ctrl shortcuts such as copying, the answer of the base class
    // stands. Ctrl+Alt goes on to the test below, since it may have typed a character.
    if (!isReadOnly() || ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)))
        return;
    // A read-only memo swallows typing and keeps its own cursor keys: they
    // neither press a mnemonic nor move the focus.
    const QString text = event->text();
    // Comes after the base class call, which may have ignored the key because the text cannot be
    // edited.
    if ((!text.isEmpty() && text.at(0).isPrint()) || isNavigationKey(event->key()))
        event->accept();
}
