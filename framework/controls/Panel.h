#pragma once

#include "framework/controls/Align.h"
#include "framework/controls/Control.h"

class QPainter;

// A raised area that groups controls: a raised outer bevel, a border of the
// face colour, an inner bevel (none, raised or lowered), each bevel one pixel
// wide, and its caption centred inside. The
// controls on it are clipped to its area. Not a tab stop itself; its
// controls take part in the window's tab order in the panel's place.
class TPanel : public TWinControl, public TAlignable, public TAlignContainer {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(Controls::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(TBevelCut BevelInner READ BevelInner WRITE SetBevelInner)
    Q_PROPERTY(int BorderWidth READ BorderWidth WRITE SetBorderWidth)
public:
    enum TBevelCut { bvNone, bvLowered, bvRaised };
    Q_ENUM(TBevelCut)

    explicit TPanel(TComponent *owner = nullptr);
    ~TPanel() override;

    TAlign Align() const override { return m_align; }
    void SetAlign(TAlign align);
    TBevelCut BevelInner() const { return m_bevelInner; }
    void SetBevelInner(TBevelCut bevel);
    // The face-coloured band between the two bevels.
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int width);

    void SetBounds(int left, int top, int width, int height) override;
    void SetVisible(bool visible) override;
    void Loaded() override;
    // Inside both bevels and the border: where aligned controls go.
    QRect alignRect() const override;

    // Draws a bevel of the given width along the edges of rect (light colour
    // top and left, dark colour bottom and right) and shrinks rect by it.
    static void frame3D(QPainter &painter, QRect &rect, const QColor &topLeft,
                        const QColor &bottomRight, int width);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void textChanged() override;
    void fontChanged() override;

private:
    void realign();

    TAlign m_align = alNone;
    TBevelCut m_bevelInner = bvNone;
    int m_borderWidth = 0;
};

using TBevelCut = TPanel::TBevelCut;
inline constexpr TBevelCut bvNone = TPanel::bvNone;
inline constexpr TBevelCut bvLowered = TPanel::bvLowered;
inline constexpr TBevelCut bvRaised = TPanel::bvRaised;
