#include "framework/graphics/Graphics.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// A 4x3 picture of four colours, in the way of a key face: no two
// neighbours alike, so any smoothing makes colours of its own.
QImage checkerboard()
{
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 0, 128)};
    QImage image(4, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixel(x, y, colours[(x + 2 * y) % 4]);
    return image;
}

QSet<QRgb> coloursOf(const QImage &image)
{
    QSet<QRgb> set;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            set.insert(rgb.pixel(x, y) | 0xff000000u);
    return set;
}

// Drawn on a scaled screen (a device of that pixel ratio) the picture keeps
// its own colours only: every pixel is one of the picture's, none a blend.
// On a whole factor each picture pixel becomes a square block.
TEST(SharpPicture, ScaledScreensGetThePicturesOwnPixelsOnly)
{
    const QImage picture = checkerboard();
    const QSet<QRgb> own = coloursOf(picture);
    for (const qreal ratio : {1.0, 2.0, 3.0, 1.5, 2.5}) {
        QImage screen(QSize(12, 10) * ratio, QImage::Format_RGB32);
        screen.setDevicePixelRatio(ratio);
        screen.fill(qRgb(0, 0, 0));
        {
            QPainter painter(&screen);
            painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
            graphics::drawSharp(painter, QPoint(1, 1), picture);
        }
        EXPECT_TRUE(own.contains(coloursOf(screen))) << "ratio " << ratio;
        const int whole = int(ratio);
        if (whole == ratio) {
            for (int y = 0; y < 3 * whole; ++y)
                for (int x = 0; x < 4 * whole; ++x)
                    ASSERT_EQ(screen.pixel(whole + x, whole + y),
                              picture.pixel(x / whole, y / whole))
                        << "ratio " << ratio << " at " << x << "," << y;
        }
    }
}

// Each pixel becomes a block, alpha and all, in the picture's own format:
// the same image as Qt's nearest-pixel scale, for the formats the pictures
// are decoded to and one they are not.
TEST(SharpPicture, EnlargedByWholeFactors)
{
    QImage translucent = checkerboard().convertToFormat(QImage::Format_ARGB32);
    translucent.setPixel(1, 2, qRgba(10, 200, 30, 90));
    translucent.setPixel(3, 0, qRgba(0, 0, 0, 0));
    const QImage pictures[] = {checkerboard(), translucent,
                               checkerboard().convertToFormat(QImage::Format_Indexed8)};
    for (const QImage &picture : pictures) {
        EXPECT_EQ(graphics::enlargedSharp(picture, 1), picture);
        for (const int factor : {2, 3, 4}) {
            const QImage big = graphics::enlargedSharp(picture, factor);
            QImage expected = picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio,
                                             Qt::FastTransformation);
            expected.setDevicePixelRatio(factor);
            EXPECT_EQ(big.format(), picture.format()) << "format " << picture.format();
            EXPECT_EQ(big.devicePixelRatio(), factor);
            EXPECT_EQ(big, expected) << "format " << picture.format() << ", factor " << factor;
        }
    }
}

} // namespace
