#pragma once

#include "framework/controls/Control.h"

#include <QImage>
#include <QPushButton>
#include <memory>

class QStyleOptionButton;
class TBitmap;

// A push button. Every way of pressing it reaches Click() exactly once per
// press: a mouse click (the second press of a double-click is a click of its
// own), Space, Enter without Shift, Ctrl or Alt while it has the focus, its
// mnemonic typed in the window (with or without Alt), Enter while it is the
// window's active default button, Escape while it is a cancel button.
//
// Qt's own mnemonic shortcut is never registered: the caption is drawn by
// the button itself, and typed mnemonics come through the window's route.
class TButton : public QPushButton, public TControl {
    Q_OBJECT
    VOX_CONTROL_PROPERTIES
    VOX_WINCONTROL_PROPERTIES
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult)
public:
    explicit TButton(TComponent *owner = nullptr);
    ~TButton() override;

    // Escape anywhere in the window presses it. Set in code only: no layout
    // of the program has a cancel or default button.
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool cancel);
    // Enter presses it while no other button has the focus.
    bool Default() const { return m_default; }
    void SetDefault(bool isDefault);
    // Handed to the window on every press (mrNone changes nothing).
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int result);

    QAccessible::Role accessibleRole() const override { return QAccessible::PushButton; }

    // The window's modal result, then OnClick.
    void Click() override;
    bool DialogChar(QChar ch) override;
    bool DialogKey(QKeyEvent *event) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void textChanged() override;
    void fontChanged() override;

    // Draws what lies on the face: the caption, centred in rect.
    virtual void paintContent(QPainter &painter, const QRect &rect);
    // Draws text with its mnemonic underlined, raised when disabled.
    void paintCaption(QPainter &painter, const QRect &rect, int flags);

private:
    bool m_cancel = false;
    bool m_default = false;
    int m_modalResult = mrNone;
};

// A push button with a picture beside or above its caption. The
// picture is drawn transparently: every pixel of the colour of its
// bottom-left pixel lets the face show through. A picture whose width is 2,
// 3 or 4 times its height is a strip of that many images (normal, disabled,
// pressed, held down); otherwise it is one image and the disabled look is
// derived from it. A stock kind brings its own caption and picture; a Close
// button closes its window instead of anything else.
class TBitBtn : public TButton {
    Q_OBJECT
    // The meta-object code needs the complete picture type of Glyph.
    Q_MOC_INCLUDE("framework/graphics/Bitmap.h")
    Q_PROPERTY(TBitmap *Glyph READ Glyph WRITE SetGlyph)
    Q_PROPERTY(TBitBtnKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(TButtonLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(int NumGlyphs READ NumGlyphs WRITE SetNumGlyphs)
public:
    // The kinds the program's buttons are described with: its keys are
    // custom, the About window's is a Close button; a Help button (which has
    // no help to show here) keeps its stock caption and picture.
    enum TBitBtnKind { bkCustom, bkHelp, bkClose };
    Q_ENUM(TBitBtnKind)
    // The picture beside or above the caption.
    enum TButtonLayout { blGlyphLeft, blGlyphTop };
    Q_ENUM(TButtonLayout)

    explicit TBitBtn(TComponent *owner = nullptr);
    ~TBitBtn() override;

    // Owned; writing it copies the picture into the button's own.
    TBitmap *Glyph() const { return m_glyph.get(); }
    void SetGlyph(TBitmap *glyph);
    TBitBtnKind Kind() const { return m_kind; }
    void SetKind(TBitBtnKind kind);
    TButtonLayout Layout() const { return m_layout; }
    void SetLayout(TButtonLayout layout);
    // 1 to 4.
    int NumGlyphs() const { return m_numGlyphs; }
    void SetNumGlyphs(int count);

    // A Close button closes its window; otherwise the plain button's press.
    void Click() override;

    // The stock caption of a kind (empty for bkCustom).
    static QString kindCaption(TBitBtnKind kind);

protected:
    void paintContent(QPainter &painter, const QRect &rect) override;

private:
    void glyphChanged();
    // The image to draw now: own picture or the kind's stock one, cut from
    // the strip for the current state, see-through where transparent.
    QImage currentImage() const;

    std::unique_ptr<TBitmap> m_glyph;
    TBitBtnKind m_kind = bkCustom;
    TButtonLayout m_layout = blGlyphLeft;
    int m_numGlyphs = 1;
    // Pixels between picture and caption.
    int m_spacing = 4;
    // The picture with its transparent colour made see-through.
    mutable QImage m_prepared;
    mutable bool m_preparedValid = false;
};

using TBitBtnKind = TBitBtn::TBitBtnKind;
using TButtonLayout = TBitBtn::TButtonLayout;
inline constexpr TBitBtnKind bkCustom = TBitBtn::bkCustom;
inline constexpr TBitBtnKind bkHelp = TBitBtn::bkHelp;
inline constexpr TBitBtnKind bkClose = TBitBtn::bkClose;
inline constexpr TButtonLayout blGlyphLeft = TBitBtn::blGlyphLeft;
inline constexpr TButtonLayout blGlyphTop = TBitBtn::blGlyphTop;

// The stock picture of a kind, drawn in code, see-through around the
// drawing; null for kinds without one.
QImage stockGlyph(TBitBtnKind kind);
