/*
 * Checks how a bitmap button chooses and draws its picture. Test pictures are made in memory as
 * strips of equal cells and given to the button as bitmap files; the button is then rendered to an
 * image and judged by the pixels of known colours in it. Further tests cover the places of picture
 * and caption, what a stock kind sets on the button, and the exact pixels of the stock pictures.
 */
#include "framework/graphics/Bitmap.h"
#include "tests/framework/controls/TestWindow.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The colours carry full alpha because pixel() returns it for images without an alpha channel, so
// a plain comparison works.
constexpr QRgb Ground = 0xFFC0C0C0;
constexpr QRgb Stroke = 0xFF000000;
constexpr QRgb Red = 0xFFFF0000;

// A bitmap file of the given cells side by side, each a ground with a bar
// of its own colour in it.
QByteArray strip(QSize cell, const std::vector<QRgb> &bars)
{
    // The format has no alpha channel, so the ground is an ordinary colour in the file and only
    // the button can make it see-through.
    QImage image(cell.width() * int(bars.size()), cell.height(), QImage::Format_RGB32);
    image.fill(Ground);
    QPainter p(&image);
    // In cells of 30 by 30 the bar of cell i starts at x 30 * i + 10 and y 15 and is 4 wide and 10
    // high.
    for (size_t i = 0; i < bars.size(); ++i)
        p.fillRect(int(i) * cell.width() + cell.width() / 3, cell.height() / 2, 4,
                   cell.height() / 3, QColor::fromRgb(bars[i]));
    p.end();
    QByteArray file;
    // The buffer writes into file, which therefore has to live as long as the buffer does.
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return file;
}

// The button as it appears, on a face colour that no picture here uses.
QImage rendered(TBitBtn &button)
{
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, QColor(0x30, 0x60, 0x90));
    button.setPalette(palette);
    QImage image(button.size(), QImage::Format_RGB32);
    // The pixels of a new QImage are undefined, so they are filled before the button draws over
    // them.
    image.fill(Qt::white);
    button.render(&image);
    return image;
}

int countOf(const QImage &image, const std::function<bool(QRgb)> &match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// The colour is captured by value, since the returned function is used after this call has ended.
std::function<bool(QRgb)> exactly(QRgb colour)
{
    return [colour](QRgb p) { return p == colour; };
}

TEST(BitBtn, PictureSizeDecidesHowManyImagesItHolds)
{
    // The number of images follows from width over height: 60 by 30 gives 2 and 120 by 30 gives 4.
    // A width that is no multiple, as 31 by 30, counts as one image, and so does 150 by 30, where
    // the quotient would be 5.
    const struct {
        QSize cell;
        int cells;
        int numGlyphs;
    } cases[] = {
        {{28, 28}, 1, 1}, {{31, 30}, 1, 1}, {{30, 30}, 2, 2},
        {{30, 30}, 3, 3}, {{30, 30}, 4, 4}, {{30, 30}, 5, 1},
    };
    for (const auto &c : cases) {
        TBitBtn button;
        button.Glyph()->setData(strip(c.cell, std::vector<QRgb>(size_t(c.cells), Stroke)));
        EXPECT_EQ(button.NumGlyphs(), c.numGlyphs) << c.cell.width() * c.cells << " wide";
    }
}

TEST(BitBtn, GroundColourOfThePictureLetsTheFaceShowThrough)
{
    TBitBtn button;
    button.SetBounds(0, 0, 38, 37);
    button.Glyph()->setData(strip({30, 29}, {Stroke}));
    const QImage image = rendered(button);
    EXPECT_EQ(countOf(image, exactly(Ground)), 0);
    // The bar is 4 wide and 29 / 3 = 9 high, which makes 36 pixels; the bound of 20 leaves some
    // room.
    EXPECT_GT(countOf(image, exactly(Stroke)), 20) << "the strokes are drawn";
}

TEST(BitBtn, DisabledLookComesFromTheStripOrFromTheOneImage)
{
    TBitBtn pair;
    pair.SetBounds(0, 0, 60, 40);
    // The two cells differ only in the colour of the bar, so the colour found tells which cell was
    // drawn.
    pair.Glyph()->setData(strip({30, 30}, {Stroke, Red}));
    QImage image = rendered(pair);
    EXPECT_GT(countOf(image, exactly(Stroke)), 0);
    EXPECT_EQ(countOf(image, exactly(Red)), 0);
    pair.SetEnabled(false);
    image = rendered(pair);
    EXPECT_EQ(countOf(image, exactly(Stroke)), 0);
    EXPECT_GT(countOf(image, exactly(Red)), 0) << "the strip's second image";

    TBitBtn single;
    single.SetBounds(0, 0, 60, 40);
    // With one image there is no second cell to switch to, so the disabled look has to be made
    // from this one: the black bar and the ground must both be gone.
    single.Glyph()->setData(strip({30, 30}, {Stroke}));
    single.SetEnabled(false);
    image = rendered(single);
    EXPECT_EQ(countOf(image, exactly(Stroke)), 0);
    EXPECT_EQ(countOf(image, exactly(Ground)), 0);
    const QRgb shadow = single.palette().color(QPalette::Disabled, QPalette::Dark).rgb();
    // A third of 60 by 40 is 20 by 13, moved to (20, 13): the middle of the button, away from its
    // edges, where a frame could hold the same shadow colour.
    const QImage middle = image.copy(QRect(QPoint(), image.size() / 3).translated(20, 13));
    EXPECT_GT(countOf(middle, exactly(shadow)), 0) << "drawn in the shadow colour";
}

TEST(BitBtn, LayoutPlacesThePictureBesideOrAboveTheCaption)
{
    const struct {
        TButtonLayout layout;
        QSize size;
    } cases[] = {{blGlyphTop, {66, 234}}, {blGlyphLeft, {120, 30}}};
    for (const auto &c : cases) {
        TBitBtn button;
        button.SetKind(bkClose);
        button.SetLayout(c.layout);
        button.SetBounds(0, 0, c.size.width(), c.size.height());
        // The caption is made red to tell it from the picture. It is matched loosely further down
        // because the edges of letters are blended with the face.
        button.Font()->SetColor(clRed);
        const QImage image = rendered(button);
        // Both start empty and grow by one pixel at a time into the box around everything that
        // matched.
        QRect picture, caption;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (p == 0xFF000080) // the door's opening
                    picture |= QRect(x, y, 1, 1);
                else if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80)
                    caption |= QRect(x, y, 1, 1);
            }
        }
        // Without a match the box would be empty and the comparisons of edges would mean nothing.
        ASSERT_FALSE(picture.isEmpty());
        ASSERT_FALSE(caption.isEmpty());
        if (c.layout == blGlyphTop) {
            EXPECT_LT(picture.bottom(), caption.top());
            // A few pixels are allowed because centres are rounded to whole pixels and the letters
            // need not fill their space evenly.
            EXPECT_NEAR(picture.center().x(), caption.center().x(), 3);
        } else {
            EXPECT_LT(picture.right(), caption.left());
            EXPECT_NEAR(picture.center().y(), caption.center().y(), 3);
        }
    }
}

TEST(BitBtn, StockKindsBringTheirCaptionAndNoResultOrKeys)
{
    const struct {
        TBitBtnKind kind;
        const char *caption;
        int modalResult;
        bool isDefault, isCancel;
    } cases[] = {
        {bkClose, "&Close", mrNone, false, false},
        {bkHelp, "&Help", mrNone, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        TBitBtn button;
        // Outside loading, choosing a kind replaces a caption that is already there.
        button.SetCaption("before");
        button.SetKind(c.kind);
        EXPECT_EQ(button.Caption(), c.caption);
        EXPECT_EQ(button.ModalResult(), c.modalResult);
        EXPECT_EQ(button.Default(), c.isDefault);
        EXPECT_EQ(button.Cancel(), c.isCancel);
    }
    // A layout stores a caption only when it is not the stock one.
    TBitBtn loaded;
    // The flag is set by hand to act as the layout reader: while it is on, SetKind must keep the
    // caption that was given before it.
    loaded.setComponentState(csLoading, true);
    loaded.SetCaption("&Done");
    loaded.SetKind(bkClose);
    EXPECT_EQ(loaded.Caption(), "&Done");
}

// The stock pictures as drawn, pinned: the fingerprint of every pixel (they
// are drawn from marks alone, so they are the same whatever fonts the
// machine has), and for the one-colour ones that colour on see-through.
TEST(BitBtn, StockPicturesKeepTheirPixels)
{
    const auto fingerprint = [](const QImage &image) {
        // Brought to one format of 4 bytes a pixel, so the hash does not depend on the format in
        // which the picture is kept.
        const QImage pixels = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCryptographicHash hash(QCryptographicHash::Sha1);
        for (int y = 0; y < pixels.height(); ++y)
            hash.addData(QByteArrayView(reinterpret_cast<const char *>(pixels.constScanLine(y)),
                                        pixels.width() * 4));
        return hash.result().toHex().left(16).toStdString();
    };
    const struct {
        TBitBtnKind kind;
        const char *fingerprint;
        QRgb ink; // 0: more than one colour
    } cases[] = {
        {bkClose, "d215b1bcef439299", 0},
        {bkHelp, "caffe8c7953de849", 0xFF000080},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.kind));
        const QImage glyph = stockGlyph(c.kind);
        ASSERT_EQ(glyph.size(), QSize(18, 18));
        // The corner must be see-through, so the picture has no ground of its own.
        EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);
        EXPECT_EQ(fingerprint(glyph), c.fingerprint);
        if (!c.ink)
            continue;
        // If every pixel were see-through the loop would compare nothing; this flag makes such a
        // picture fail.
        bool inked = false;
        for (int y = 0; y < glyph.height(); ++y)
            for (int x = 0; x < glyph.width(); ++x) {
                const QRgb p = glyph.pixel(x, y);
                if (qAlpha(p) != 0) {
                    // The ink has full alpha, so a half-transparent edge pixel fails here too.
                    EXPECT_EQ(p, c.ink) << x << "," << y;
                    inked = true;
                }
            }
        EXPECT_TRUE(inked);
    }
    // The custom kind has no stock picture and gives a null image.
    EXPECT_TRUE(stockGlyph(bkCustom).isNull());
}

} // namespace
