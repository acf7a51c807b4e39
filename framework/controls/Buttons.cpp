#include "framework/controls/Buttons.h"
#include "framework/controls/KeyRoutes.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Graphics.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <algorithm>
#include <array>
#include <vector>

namespace {

// The frame a button face keeps free of content, in pixels. A glyph button's
// Margin counts from inside it, as the layouts were made; a style's frame
// width (Fusion's is 1) would move every picture and caption.
constexpr int FrameWidth = 2;

// The caption as read aloud: marks dropped, "&&" as one ampersand.
QString withoutMarks(const QString &caption)
{
    QString plain;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The increment steps over the mark, so the character after it is copied as it is: "A&&B"
        // gives "A&B", and a lone "&" at the end is dropped.
        if (caption.at(i) == u'&' && ++i == caption.size())
            break;
        plain += caption.at(i);
    }
    return plain;
}

bool isEnterKey(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Raised look of a disabled picture: its dark pixels drawn once in the
// highlight colour one pixel down and right, then in the shadow colour.
QImage disabledLook(const QImage &image, const QPalette &palette)
{
    QImage mask(image.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Light pixels melt into the face, as the face colour would.
            if (qAlpha(p) >= 128 && qGray(p) < 192)
                mask.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }
    auto tinted = [&mask](const QColor &color) {
        QImage out = mask;
        QPainter p(&out);
        // SourceIn keeps the alpha of the mask and replaces its colour, so only the marked pixels
        // take the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(out.rect(), color);
        return out;
    };
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter p(&result);
    // The highlight goes first, because the shadow copy must cover it where the two overlap.
    p.drawImage(QPoint(1, 1), tinted(palette.color(QPalette::Light)));
    p.drawImage(QPoint(0, 0), tinted(palette.color(QPalette::Dark)));
    return result;
}

// The stock pictures: each drawn from marks on a see-through square of 18
// pixels. None comes from a font, whose signs (and whether it has them at
// all) follow the fonts the machine has installed.
struct Mark {
    QRgb pen = 0; // 0: no pen
    int penWidth = 1;
    QRgb brush = 0; // 0: no brush
    // One point is a dot; a polygon is filled when there is a brush, else
    // the pen draws an open line through the points.
    QPolygon points;
};

struct StockPicture {
    std::vector<TBitBtnKind> kinds;
    std::vector<Mark> marks;
};

constexpr QRgb Black = 0xFF000000, Navy = 0xFF000080, Olive = 0xFF808000, Yellow = 0xFFFFFF00;

const std::vector<StockPicture> &stockPictures()
{
    static const std::vector<StockPicture> pictures{
        // An open door in its frame, light falling through it.
        {{bkClose},
         {
             {0, 1, Navy, {{6, 2}, {15, 2}, {15, 15}, {6, 15}}},          // the opening
             {0, 1, Yellow, {{15, 2}, {15, 15}, {9, 15}}},                // light on the floor
             {Black, 1, 0, {{5, 1}, {15, 1}, {15, 15}, {5, 15}, {5, 1}}}, // the frame
             {Black, 1, Olive, {{1, 3}, {5, 1}, {5, 15}, {1, 17}}},       // the leaf
             {Yellow, 1, 0, {{4, 9}}},                                    // the knob
         }},
        // A question mark: its hook, and the dot below.
        {{bkHelp},
         {{Navy, 3, 0, {{5, 5}, {7, 3}, {11, 3}, {13, 5}, {13, 7}, {9, 10}, {9, 11}}},
          {Navy, 3, 0, {{9, 15}}}}},
    };
    return pictures;
}

QImage drawStock(const StockPicture &picture)
{
    QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (const Mark &mark : picture.marks) {
        if (mark.pen)
            p.setPen(
                QPen(QColor(mark.pen), mark.penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        else
            p.setPen(Qt::NoPen);
        p.setBrush(mark.brush ? QBrush(QColor(mark.brush)) : QBrush(Qt::NoBrush));
        if (mark.points.size() == 1)
            p.drawPoint(mark.points.front());
        else if (mark.brush)
            p.drawPolygon(mark.points);
        else
            p.drawPolyline(mark.points);
    }
    return image;
}

constexpr std::array<const char *, 3> kindCaptions{"", "&Help", "&Close"};

} // namespace

// ---------------------------------------------------------------------------

TButton::TButton(TComponent *owner) : QPushButton(nullptr), TControl(this, owner)
{
    SetTabStop(true);
    setAutoDefault(false);
    SetBounds(0, 0, 75, 25);
    connect(this, &QAbstractButton::clicked, this, [this] { guarded(this, [this] { Click(); }); });
}

TButton::~TButton() = default;

void TButton::SetCancel(bool cancel)
{
    if (cancel != m_cancel)
        m_cancel = cancel;
}

// Other buttons keep their own flag. With two defaults in a window, the first one that DialogKey
// reaches and that can take the focus gets Enter.
void TButton::SetDefault(bool isDefault)
{
    if (isDefault == m_default)
        return;
    m_default = isDefault;
    update();
}

void TButton::SetModalResult(int result)
{
    if (result != m_modalResult)
        m_modalResult = result;
}

void TButton::Click()
{
    // The result is set before OnClick runs, so a handler can still replace it. A button outside a
    // window host just runs OnClick.
    if (TWindowHost *host = GetParentForm(this))
        host->SetModalResult(m_modalResult);
    TControl::Click();
}

bool TButton::DialogChar(QChar ch)
{
    // A button hidden or disabled, itself or through a parent, lets the character pass, so another
    // control with the same mnemonic can take it.
    if (KeyRoutes::isAccel(ch, Caption()) && CanFocus()) {
        Click();
        return true;
    }
    return TControl::DialogChar(ch);
}

bool TButton::DialogKey(QKeyEvent *event)
{
    bool mine = false;
    if (isEnterKey(event->key())) {
        // The default button is active while no other button has the focus.
        auto *focused = qobject_cast<TButton *>(window()->focusWidget());
        // With OK as default and a Cancel button focused, OK declines Enter. A focused edit field
        // is no TButton, so OK then takes it.
        mine = m_default && (!focused || focused == this);
    } else if (event->key() == Qt::Key_Escape) {
        mine = m_cancel;
    }
    if (mine && CanFocus()) {
        Click();
        return true;
    }
    return TControl::DialogKey(event);
}

void TButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    if (m_default)
        option.features |= QStyleOptionButton::DefaultButton;
    // The focus mark shows however the focus came, by mouse or by keyboard.
    if (hasFocus())
        option.state |= QStyle::State_KeyboardFocusChange;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    QRect content = rect().adjusted(FrameWidth, FrameWidth, -FrameWidth, -FrameWidth);
    // A pressed face moves its picture and caption as the style moves a
    // pressed button's label (some styles do not move it at all).
    if (isDown())
        content.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                          style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    paintContent(painter, content);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void TButton::paintContent(QPainter &painter, const QRect &rect)
{
    paintCaption(painter, rect, Qt::AlignCenter);
}

void TButton::paintCaption(QPainter &painter, const QRect &rect, int flags)
{
    if (Caption().isEmpty())
        return;
    flags |= Qt::TextShowMnemonic;
    painter.setFont(font());
    if (isEnabled()) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect, flags, Caption());
        return;
    }
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(rect.translated(1, 1), flags, Caption());
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawText(rect, flags, Caption());
}

void TButton::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier) {
            event->ignore();
            return;
        }
        // Once per press: Enter held down presses nothing more (see KeyRoutes).
        if (!event->isAutoRepeat())
            click();
        event->accept();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Arrows move the focus within the container: the window's route.
        event->ignore();
        return;
    case Qt::Key_Space:
        if (mods & Qt::AltModifier) {
            event->ignore(); // the window manager's
            return;
        }
        break;
    default:
        break;
    }
    // Space and the rest as any Qt button, without QPushButton's own idea
    // of default buttons.
    QAbstractButton::keyPressEvent(event);
}

void TButton::textChanged()
{
    // Qt keeps no text of its own (that would register a shortcut); screen
    // readers still get the caption.
    setAccessibleName(withoutMarks(Caption()));
    update();
}

void TButton::fontChanged()
{
    update();
}

// ---------------------------------------------------------------------------

TBitBtn::TBitBtn(TComponent *owner) : TButton(owner), m_glyph(std::make_unique<TBitmap>())
{
    // SetGlyph only calls Assign; the strip count, the cache reset and the repaint depend on this
    // signal.
    connect(m_glyph.get(), &TBitmap::changed, this, [this] { glyphChanged(); });
}

TBitBtn::~TBitBtn() = default;

void TBitBtn::SetGlyph(TBitmap *glyph)
{
    m_glyph->Assign(glyph);
}

void TBitBtn::SetKind(TBitBtnKind kind)
{
    if (kind == m_kind)
        return;
    if (kind != bkCustom) {
        // A layout that sets the kind has stored a caption only when it
        // differs from the stock one.
        if (!isLoading() || Caption().isEmpty())
            SetCaption(kindCaption(kind));
    }
    m_kind = kind;
    m_preparedValid = false;
    update();
}

void TBitBtn::SetLayout(TButtonLayout layout)
{
    if (layout == m_layout)
        return;
    m_layout = layout;
    update();
}

void TBitBtn::SetNumGlyphs(int count)
{
    count = std::clamp(count, 1, 4);
    if (count == m_numGlyphs)
        return;
    m_numGlyphs = count;
    update();
}

void TBitBtn::Click()
{
    // Closing returns early, so neither the modal result nor OnClick is reached from here. Without
    // a window host the press is an ordinary one.
    if (m_kind == bkClose) {
        if (TWindowHost *host = GetParentForm(this)) {
            host->Close();
            return;
        }
    }
    TButton::Click();
}

QString TBitBtn::kindCaption(TBitBtnKind kind)
{
    return QString::fromLatin1(kindCaptions[kind]);
}

void TBitBtn::glyphChanged()
{
    m_preparedValid = false;
    const int w = m_glyph->Width();
    const int h = m_glyph->Height();
    // A width of up to four whole heights is taken as a strip: 54 by 18 gives 3, while 90 by 18
    // and 20 by 16 give 1. Each picture change sets the count again, so a different NumGlyphs must
    // be written after the picture.
    int count = 1;
    if (h > 0 && w % h == 0 && w / h <= 4)
        count = w / h;
    SetNumGlyphs(count);
    update();
}

QImage TBitBtn::currentImage() const
{
    // The cache holds the whole strip, so a change of state or of NumGlyphs only cuts it anew and
    // needs no reset.
    if (!m_preparedValid) {
        m_prepared = m_glyph->Empty() ? stockGlyph(m_kind) : m_glyph->transparentImage();
        m_preparedValid = true;
    }
    if (m_prepared.isNull())
        return {};
    const int count = m_glyph->Empty() ? 1 : m_numGlyphs;
    const int cellWidth = m_prepared.width() / count;
    if (cellWidth <= 0)
        return {};
    int index = 0;
    if (!isEnabled())
        index = 1;
    else if (isDown())
        index = 2;
    // In a strip 54 wide with three cells, a pressed button copies the 18 pixels from x 36. With
    // two cells index 2 does not exist and the normal image serves; a missing disabled cell is
    // derived from the normal one.
    if (index < count)
        return m_prepared.copy(index * cellWidth, 0, cellWidth, m_prepared.height());
    const QImage normal = m_prepared.copy(0, 0, cellWidth, m_prepared.height());
    return index == 1 ? disabledLook(normal, palette()) : normal;
}

void TBitBtn::paintContent(QPainter &painter, const QRect &rect)
{
    const QImage image = currentImage();
    const QSize glyph = image.isNull() ? QSize(0, 0) : image.size();
    QSize text(0, 0);
    if (!Caption().isEmpty())
        text = QFontMetrics(font())
                   .boundingRect(QRect(0, 0, rect.width(), 0), Qt::TextShowMnemonic, Caption())
                   .size();

    // Along the main axis the picture, then the caption, the two together
    // centred; across it each is centred.
    const bool horizontal = m_layout == blGlyphLeft;
    const int extent = horizontal ? rect.width() : rect.height();
    const int glyphLength = horizontal ? glyph.width() : glyph.height();
    const int textLength = horizontal ? text.width() : text.height();
    const int spacing = (glyphLength == 0 || textLength == 0) ? 0 : m_spacing;
    const int glyphAt = (extent - glyphLength - spacing - textLength + 1) / 2;
    const int textAt = glyphAt + glyphLength + spacing;
    const int across = horizontal ? rect.height() : rect.width();
    auto centred = [across](int length) { return (across - length + 1) / 2; };

    QPoint glyphPos;
    QPoint textPos;
    if (horizontal) {
        glyphPos = QPoint(glyphAt, centred(glyph.height()));
        textPos = QPoint(textAt, centred(text.height()));
    } else {
        glyphPos = QPoint(centred(glyph.width()), glyphAt);
        textPos = QPoint(centred(text.width()), textAt);
    }
    if (!image.isNull())
        graphics::drawSharp(painter, rect.topLeft() + glyphPos, image);
    if (!text.isEmpty())
        paintCaption(painter, QRect(rect.topLeft() + textPos, text), Qt::AlignCenter);
}

QImage stockGlyph(TBitBtnKind kind)
{
    // The picture is drawn anew on each call, so callers that paint often should keep it, as
    // currentImage does. bkCustom is in no list and gets the null image.
    for (const StockPicture &picture : stockPictures()) {
        if (std::ranges::find(picture.kinds, kind) != picture.kinds.end())
            return drawStock(picture);
    }
    return {};
}
