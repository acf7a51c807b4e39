#pragma once

#include "framework/controls/Align.h"
#include "framework/controls/Control.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QWidget>

// A line of text on its container. It never takes the focus and is no tab
// stop; "&" marks (and underlines) the character after it, "&&" is a plain
// ampersand. With AutoSize it is exactly as large as its text; when
// Transparent, whatever lies beneath shows around the letters.
class TLabel : public QWidget, public TControl {
    Q_OBJECT
    VOX_CONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
public:
    explicit TLabel(TComponent *owner = nullptr);
    ~TLabel() override;

    bool windowed() const override { return false; }
    bool isSizeStored() const override { return !AutoSize(); }

    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return m_transparent; }
    void SetTransparent(bool transparent);
    bool ShowAccelChar() const { return m_showAccelChar; }
    void SetShowAccelChar(bool show);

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

    bool m_autoSize = true;
    bool m_transparent = false;
    bool m_showAccelChar = true;
};

// Text of several lines in a sunken box. Lines is the text split at "\n".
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
    Q_PROPERTY(TScrollStyle ScrollBars READ ScrollBars WRITE SetScrollBars)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(Controls::TAlign Align READ Align WRITE SetAlign)
public:
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
    Q_ENUM(TScrollStyle)

    explicit TMemo(TComponent *owner = nullptr);
    ~TMemo() override;

    QStringList Lines() const;
    void SetLines(const QStringList &lines);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly);
    TScrollStyle ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TScrollStyle scrollBars);
    // Long lines break at the right edge.
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    TAlign Align() const override { return m_align; }
    void SetAlign(TAlign align);

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TScrollStyle m_scrollBars = ssNone;
    bool m_wordWrap = true;
    TAlign m_align = alNone;
};

using TScrollStyle = TMemo::TScrollStyle;
inline constexpr TScrollStyle ssNone = TMemo::ssNone;
inline constexpr TScrollStyle ssHorizontal = TMemo::ssHorizontal;
inline constexpr TScrollStyle ssVertical = TMemo::ssVertical;
inline constexpr TScrollStyle ssBoth = TMemo::ssBoth;
