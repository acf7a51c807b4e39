#pragma once

#include "framework/controls/Align.h"
#include "framework/controls/Control.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

// A line of text on its container. It never takes the focus and is no tab
// stop; "&" marks (and underlines) the character after it, "&&" is a plain
// ampersand. It is exactly as large as its text; when Transparent, whatever
// lies beneath shows around the letters.
class TLabel : public QWidget, public TControl {
    Q_OBJECT
    VOX_CONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    explicit TLabel(TComponent *owner = nullptr);
    ~TLabel() override;

    bool windowed() const override { return false; }
    // Always as large as its text: a layout stores no size for it.
    bool isSizeStored() const override { return false; }

    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);

    // Read as its text, as drawn.
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }

    // The size of the caption as drawn: its width, one line high.
    QSize textSize() const;
    void Loaded() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void textChanged() override;
    void fontChanged() override;

private:
    QString shownText() const;
    void shownTextChanged();
    void adjustSize();

    bool m_transparent = false;
};

// Text of several lines in a sunken box, without scroll bars; long lines
// break at the right edge. Lines is the text split at "\n".
// A read-only memo shows its text, which can still be selected and copied,
// and takes no typing: characters typed into it are dropped, while keys
// it has no use for (Alt combinations, Tab, Escape) go on to the window,
// so a button's Alt mnemonic works from inside it.
class TMemo : public QPlainTextEdit, public TControl, public TAlignable {
    Q_OBJECT
    VOX_CONTROL_PROPERTIES
    VOX_WINCONTROL_PROPERTIES
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(Controls::TAlign Align READ Align WRITE SetAlign)
public:
    explicit TMemo(TComponent *owner = nullptr);
    ~TMemo() override;

    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly);
    TAlign Align() const override { return m_align; }
    void SetAlign(TAlign align);

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TAlign m_align = alNone;
};
