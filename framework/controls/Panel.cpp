/*
 * Draws a panel with bevels, a border and a one-line caption, and has its child controls laid out
 * again when that frame changes. A change to the frame or the size leads to realign, which passes
 * the panel to AlignControls; changes to its own alignment, bounds or visibility also go to
 * realignParent. Caption and font changes need only a repaint.
 */
#include "framework/controls/Panel.h"
#include "framework/graphics/Colors.h"

#include "platform/process/StartupMarks.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

// Every panel has a raised outer bevel, and bevels one pixel wide: only the
// inner bevel differs from panel to panel.
constexpr TBevelCut outerBevel = bvRaised;
constexpr int bevelWidth = 1;

} // namespace

TPanel::TPanel(TComponent *owner) : TWinControl(owner)
{
    SetBounds(0, 0, 185, 41);
}

TPanel::~TPanel() = default;

void TPanel::SetAlign(TAlign align)
{
    if (align == m_align)
        return;
    m_align = align;
    realignParent(this);
}

void TPanel::SetBevelInner(TBevelCut bevel)
{
    if (bevel == m_bevelInner)
        return;
    m_bevelInner = bevel;
    realign();
    update();
}

void TPanel::SetBorderWidth(int width)
{
    width = std::max(0, width);
    if (width == m_borderWidth)
        return;
    m_borderWidth = width;
    realign();
    update();
}

void TPanel::SetBounds(int left, int top, int width, int height)
{
    const QSize before = size();
    TWinControl::SetBounds(left, top, width, height);
    // Qt holds back the resize event of a hidden widget, so the children are realigned here and
    // not left to resizeEvent. A plain move skips this but still reaches realignParent.
    if (size() != before)
        realign();
    realignParent(this);
}

void TPanel::SetVisible(bool visible)
{
    if (visible == Visible())
        return;
    TWinControl::SetVisible(visible);
    realignParent(this);
}

void TPanel::Loaded()
{
    TWinControl::Loaded();
    realign();
}

QRect TPanel::alignRect() const
{
    // Must match what paintEvent draws: with a border of 3 and an inner bevel the inset is 3 + 1 +
    // 1 = 5, so a 185 by 41 panel leaves 175 by 31.
    int inset = m_borderWidth + bevelWidth;
    if (m_bevelInner != bvNone)
        inset += bevelWidth;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::frame3D(QPainter &painter, QRect &rect, const QColor &topLeft,
                     const QColor &bottomRight, int width)
{
    // The caller's rect shrinks with each pass, so the next bevel starts inside this one. The
    // topLeft lines stop a pixel short, leaving the top-right and bottom-left corners to
    // bottomRight.
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        painter.setPen(topLeft);
        painter.drawLine(l, t, r - 1, t);
        painter.drawLine(l, t, l, b - 1);
        painter.setPen(bottomRight);
        painter.drawLine(r, t, r, b);
        painter.drawLine(l, b, r, b);
        rect.adjust(1, 1, -1, -1);
    }
}

void TPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor face = ColorToQColor(clBtnFace);
    const QColor light = ColorToQColor(clBtnHighlight);
    const QColor shadow = ColorToQColor(clBtnShadow);
    auto bevel = [&](QRect &r, TBevelCut cut) {
        if (cut == bvRaised)
            frame3D(painter, r, light, shadow, bevelWidth);
        else if (cut == bvLowered)
            frame3D(painter, r, shadow, light, bevelWidth);
    };

    QRect r = rect();
    painter.fillRect(r, face);
    bevel(r, outerBevel);
    r.adjust(m_borderWidth, m_borderWidth, -m_borderWidth, -m_borderWidth);
    bevel(r, m_bevelInner);

    if (Caption().isEmpty())
        return;
    // One line high, centred both ways within the bevels.
    markStartupOnce("first text measured");
    const QFontMetrics metrics(font());
    const int lineHeight = metrics.height();
    // In a panel 41 high without border or inner bevel, r starts at 1 and is 39 high; a line of 15
    // then starts at 1 + 24 / 2 = 13.
    const QRect line(r.left(), r.top() + (r.height() - lineHeight) / 2, r.width(), lineHeight);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter.setFont(font());
    painter.setPen(Font()->qcolor());
    painter.drawText(line, flags, Caption());
}

void TPanel::resizeEvent(QResizeEvent *event)
{
    TWinControl::resizeEvent(event);
    realign();
}

void TPanel::textChanged()
{
    update();
}

void TPanel::fontChanged()
{
    update();
}

void TPanel::realign()
{
    AlignControls(this);
}
