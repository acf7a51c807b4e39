#include "framework/graphics/Graphics.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

uint32_t le16At(const QByteArray &b, qsizetype at)
{
    return uchar(b[at]) | uint32_t(uchar(b[at + 1])) << 8;
}

uint32_t le32At(const QByteArray &b, qsizetype at)
{
    return le16At(b, at) | le16At(b, at + 2) << 16;
}

[[noreturn]] void refuse(const char *message, const QString &why)
{
    throw EInvalidGraphic(formatMessage(message, {why}));
}

// The picture of file (the first, if it holds more), read by Qt's reader
// for format.
QImage readWithQt(const QByteArray &file, const char *format, const char *message)
{
    // Qt's limit is for the whole process; the largest picture we take
    // (MaxPictureSide square, 32 bits a pixel) fits it exactly, and it also
    // bounds what a compressed picture inflates to before its size is known.
    static const bool bounded = [] {
        QImageReader::setAllocationLimit(int(int64_t(MaxPictureSide) * MaxPictureSide * 4 >> 20));
        return true;
    }();
    (void)bounded;
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // Only the reader of this format: otherwise Qt loads every image format
    // plugin to ask it, which cost the start a few million instructions.
    reader.setAutoDetectImageFormat(false);
    QImage image;
    if (!reader.read(&image)) {
        if (reader.error() == QImageReader::UnsupportedFormatError)
            refuse(message, QStringLiteral("no reader for %1 files is installed (Qt's image "
                                           "format plugins)")
                                .arg(QLatin1String(format)));
        refuse(message, reader.errorString());
    }
    if (image.width() > MaxPictureSide || image.height() > MaxPictureSide)
        refuse(message,
               QStringLiteral("%1 x %2 out of range").arg(image.width()).arg(image.height()));
    return image;
}

// Qt's readers fill what a file lacks with black and call it a picture; the
// lengths are checked here first so that a file cut short is refused.
void checkBitmapLengths(const QByteArray &file)
{
    const char *message = Msg::InvalidBitmap;
    constexpr int64_t fileHeader = 14;
    if (file.size() < fileHeader + 40 || !file.startsWith("BM"))
        refuse(message, QStringLiteral("no bitmap header"));
    const int64_t offset = le32At(file, 10);
    const int64_t headerSize = le32At(file, fileHeader);
    const int64_t width = int32_t(le32At(file, 18));
    const int64_t height = std::abs(int64_t(int32_t(le32At(file, 22))));
    const int64_t bits = le16At(file, 28);
    const uint32_t compression = le32At(file, 30);
    const int64_t rowsSize = le32At(file, 34);
    const int64_t coloursUsed = le32At(file, 46);
    // Before any sum below, which it keeps in range; Qt would take a picture
    // as wide as its allocation limit allows.
    if (width > MaxPictureSide || height > MaxPictureSide)
        refuse(message, QStringLiteral("%1 x %2 out of range").arg(width).arg(height));
    if (bits <= 8 && coloursUsed > int64_t(1) << bits)
        refuse(
            message,
            QStringLiteral("%1 palette colours for %2 bits per pixel").arg(coloursUsed).arg(bits));
    int64_t needed = 0;
    if (compression == 1 || compression == 2) {
        // Run-length rows: only their stored size says how long they are.
        needed = offset + std::max<int64_t>(rowsSize, 1);
    } else {
        const int64_t palette =
            bits <= 8 ? 4 * (coloursUsed ? coloursUsed : int64_t(1) << bits) : 0;
        const int64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
        // Qt reads the rows right after the palette when the offset points
        // before them.
        const int64_t start = std::max(offset, fileHeader + headerSize + palette + masks);
        needed = start + (std::max<int64_t>(width, 0) * bits + 31) / 32 * 4 * height;
    }
    if (needed > file.size())
        refuse(message, QStringLiteral("pixel rows past the end of the data"));
}

constexpr char pngSignature[] = "\x89PNG\r\n\x1a\n";

// Only the chunks that make the picture: compressed text and profile
// chunks can inflate without bound (Qt's PNG reader takes a few hundred
// bytes of them to most of a gigabyte), and an icon needs none of them.
QByteArray pictureChunksOf(const QByteArray &png)
{
    QByteArray kept = png.left(8);
    qsizetype at = 8;
    for (;;) {
        if (png.size() - at < 12)
            refuse(Msg::InvalidIcon, QStringLiteral("PNG chunk past the end"));
        const int64_t length = int64_t(uchar(png[at])) << 24 | uchar(png[at + 1]) << 16 |
                               uchar(png[at + 2]) << 8 | uchar(png[at + 3]);
        if (length > png.size() - at - 12)
            refuse(Msg::InvalidIcon, QStringLiteral("PNG chunk past the end"));
        const QByteArray type = png.mid(at + 4, 4);
        if (type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND" || type == "tRNS")
            kept += png.mid(at, length + 12);
        if (type == "IEND")
            return kept;
        at += length + 12;
    }
}

// A 32-bit image whose alpha channel is all zero takes its transparency
// from the mask, as do the images of fewer bits; Qt's reader would take
// the zeros and show nothing. Such an image gets its alpha from the mask
// here. Rows stand right after the 40-byte header, as Qt reads them.
QByteArray withMaskAsAlpha(QByteArray dib, qsizetype width, qsizetype height)
{
    if (dib.size() < 40 || le16At(dib, 14) != 32 || width > MaxPictureSide ||
        height > MaxPictureSide)
        return dib;
    const qsizetype stride = width * 4, maskStride = (width + 31) / 32 * 4;
    const qsizetype maskStart = 40 + stride * height;
    if (maskStart + maskStride * height > dib.size())
        return dib; // short: Qt's reader refuses it
    for (qsizetype i = 40 + 3; i < maskStart; i += 4)
        if (dib[i] != 0)
            return dib;
    for (qsizetype row = 0; row < height; ++row)
        for (qsizetype x = 0; x < width; ++x) {
            const bool clear =
                (uchar(dib[maskStart + row * maskStride + x / 8]) >> (7 - x % 8)) & 1;
            dib[40 + row * stride + 4 * x + 3] = clear ? '\0' : '\xff';
        }
    return dib;
}

} // namespace

namespace graphics {

QImage decodeBitmapFile(const QByteArray &file)
{
    checkBitmapLengths(file);
    return readWithQt(file, "bmp", Msg::InvalidBitmap).convertToFormat(QImage::Format_RGB32);
}

QList<QImage> decodeIconFile(const QByteArray &file)
{
    const char *message = Msg::InvalidIcon;
    if (file.size() < 6 || le16At(file, 0) != 0 || le16At(file, 2) != 1)
        refuse(message, QStringLiteral("no icon signature"));
    const qsizetype count = le16At(file, 4);
    if (count == 0)
        refuse(message, QStringLiteral("no images"));
    if (file.size() < 6 + 16 * count)
        refuse(message, QStringLiteral("directory past the end of the data"));
    // Each image on its own: a PNG one to Qt's PNG reader, a bitmap one to
    // its icon reader as a file of that image alone.
    QList<QImage> images;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype entry = 6 + 16 * i;
        const int64_t size = le32At(file, entry + 8), offset = le32At(file, entry + 12);
        if (offset < 6 + 16 * count || offset > file.size() || size > file.size() - offset)
            refuse(message, QStringLiteral("image %1 past the end of the data").arg(i + 1));
        QByteArray image = file.mid(offset, size);
        if (image.startsWith(pngSignature)) {
            images.append(readWithQt(pictureChunksOf(image), "png", message));
            continue;
        }
        const int64_t width =
            uchar(file[entry]) ? uchar(file[entry]) : (size >= 8 ? le32At(image, 4) : 0);
        const int64_t height = uchar(file[entry + 1]) ? uchar(file[entry + 1])
                                                      : (size >= 12 ? le32At(image, 8) / 2 : 0);
        QByteArray alone = file.left(6) + file.mid(entry, 16) +
                           withMaskAsAlpha(image, qsizetype(width), qsizetype(height));
        alone[4] = 1;
        alone[5] = 0;
        for (int b = 0; b < 4; ++b)
            alone[6 + 12 + b] = char(22 >> (8 * b));
        images.append(readWithQt(alone, "ico", message));
    }
    for (QImage &image : images)
        image = image.convertToFormat(QImage::Format_ARGB32);
    return images;
}

QImage enlargedSharp(const QImage &image, int factor)
{
    // The image comes back as it is, with its own device pixel ratio.
    if (factor <= 1 || image.isNull())
        return image;
    QImage big;
    if (image.depth() == 32) {
        // Each pixel copied into a factor-by-factor block: what Qt's
        // nearest-pixel scale gives, without the painter it sets up for it
        // (the first picture enlarged, the program's icon, paid for that at
        // start).
        big = QImage(image.size() * factor, image.format());
        if (big.isNull())
            return big;
        const auto rowBytes = std::size_t(big.width()) * sizeof(quint32);
        for (int y = 0; y < image.height(); ++y) {
            const auto *in = reinterpret_cast<const quint32 *>(image.constScanLine(y));
            // Nothing else shares big, so the later scanLine calls do not detach it and out stays
            // valid for the copies.
            auto *out = reinterpret_cast<quint32 *>(big.scanLine(y * factor));
            for (int x = 0; x < image.width(); ++x)
                std::fill_n(out + std::ptrdiff_t(x) * factor, factor, in[x]);
            for (int copy = 1; copy < factor; ++copy)
                std::memcpy(big.scanLine(y * factor + copy), out, rowBytes);
        }
    } else {
        big = image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    // A 32 x 32 picture at factor 2 has 64 x 64 pixels but still a logical size of 32 x 32.
    big.setDevicePixelRatio(factor);
    return big;
}

void drawSharp(QPainter &painter, const QPoint &at, const QImage &image)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // The 0.01 lets a ratio just short of a whole number count as that number: 1.995 gives 2. A
    // ratio of 1.5 gives 1, and 2.5 gives 2, leaving the painter to scale by 1.25.
    const int factor = std::max(1, int(std::floor(ratio + 0.01)));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(at, enlargedSharp(image, factor));
    painter.restore();
}

} // namespace graphics
