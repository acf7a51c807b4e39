/*
 * Turns the bytes of bitmap and icon files into QImages, and enlarges pictures by whole factors
 * for scaled screens. Both file decoders wrap their input in a Bytes view, check the file header
 * or directory, then hand a narrower view of each picture to decodeDib or, for icon entries that
 * start with a PNG signature, to decodeIconPng. Malformed input leaves through Bytes::fail as
 * EInvalidGraphic, with the message of the file kind the view was made for. Nothing here keeps
 * state between calls. drawSharp picks the factor from the painter's device and draws what
 * enlargedSharp returns.
 */
#include "framework/graphics/Graphics.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QList>
#include <cstdint>

namespace {

// Bounds-checked little-endian reads over a block of bytes. Every offset is
// checked before it is used, so a damaged header can never read past the end.
class Bytes {
public:
    // Only the pointers are kept, so both the data and the message must outlive the view; the
    // message needs one %s for the reason.
    Bytes(const uchar *data, int64_t size, const char *message)
        : m_data(data), m_size(size), m_message(message)
    {
    }

    int64_t size() const { return m_size; }
    // Does no check of its own: callers first prove the range with has().
    const uchar *at(int64_t offset) const { return m_data + offset; }
    bool has(int64_t offset, int64_t count) const
    {
        // The count is compared with what is left after offset, because offset + count could
        // overflow. With a size of 10, offset 8 and count 2 pass, while offset 8 and count 3 do
        // not; offset 10 with count 0 passes as an empty range.
        return offset >= 0 && count >= 0 && offset <= m_size && count <= m_size - offset;
    }
    uint32_t u8(int64_t offset) const { return *need(offset, 1); }
    uint32_t u16(int64_t offset) const
    {
        const uchar *p = need(offset, 2);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    }
    uint32_t u32(int64_t offset) const
    {
        const uchar *p = need(offset, 4);
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t i32(int64_t offset) const { return static_cast<int32_t>(u32(offset)); }

    [[noreturn]] void fail(const QString &why) const
    {
        throw EInvalidGraphic(formatMessage(m_message, {why}));
    }

private:
    const uchar *need(int64_t offset, int64_t count) const
    {
        if (!has(offset, count))
            fail(QStringLiteral("header past the end of the data"));
        return m_data + offset;
    }

    const uchar *m_data;
    int64_t m_size;
    const char *m_message;
};

enum class DibKind { Bitmap, Icon };

// Decodes a device-independent bitmap: the info header at offset 0 of dib,
// its palette after it, then the pixel rows at pixelStart (or, when
// pixelStart is negative, right after the palette). An icon image stores
// twice its height in the header, and a 1-bit mask (1 = transparent) after
// its colour rows.
QImage decodeDib(const Bytes &dib, int64_t pixelStart, DibKind kind)
{
    // The smallest size accepted is 40, so once the whole header is known to be present, the fixed
    // fields read below, the last ending at byte 36, lie inside it.
    const int64_t headerSize = dib.u32(0);
    if (headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        dib.fail(QStringLiteral("header size %1 out of range").arg(headerSize));
    if (!dib.has(0, headerSize))
        dib.fail(QStringLiteral("header past the end of the data"));

    // Width and height are signed in the file; held in 64 bits, they can be negated and multiplied
    // below without overflow.
    const int64_t width = dib.i32(4);
    int64_t height = dib.i32(8);
    const uint32_t planes = dib.u16(12);
    const uint32_t bits = dib.u16(14);
    const uint32_t compression = dib.u32(16);
    const int64_t coloursUsed = dib.u32(32);

    if (planes != 1)
        dib.fail(QStringLiteral("%1 planes").arg(planes));
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        dib.fail(QStringLiteral("%1 bits per pixel").arg(bits));
    if (compression != 0)
        dib.fail(QStringLiteral("compression %1 not supported").arg(compression));
    if (width <= 0 || width > MaxPictureSide)
        dib.fail(QStringLiteral("width %1 out of range").arg(width));

    bool topDown = false;
    if (kind == DibKind::Icon) {
        // Colour rows and mask rows together, always bottom row first.
        if (height <= 0 || height % 2 != 0)
            dib.fail(QStringLiteral("height %1 out of range").arg(height));
        // A 32 x 32 icon image has 64 here. The odd heights were refused above, so the halving is
        // exact.
        height /= 2;
    } else if (height < 0) {
        // In a plain bitmap a negative height means that the top row is stored first.
        topDown = true;
        height = -height;
    }
    if (height == 0 || height > MaxPictureSide)
        dib.fail(QStringLiteral("height %1 out of range").arg(height));

    int64_t paletteCount = 0;
    if (bits <= 8) {
        const int64_t full = int64_t(1) << bits;
        if (coloursUsed > full)
            dib.fail(QStringLiteral("%1 palette colours for %2 bits per pixel")
                         .arg(coloursUsed)
                         .arg(bits));
        // Zero colours used stands for a full palette: 16 entries at 4 bits per pixel.
        paletteCount = coloursUsed ? coloursUsed : full;
    } else if (kind == DibKind::Icon) {
        // Unused by the pixels, but it stands between the header and them.
        paletteCount = coloursUsed;
    }
    if (!dib.has(headerSize, paletteCount * 4))
        dib.fail(QStringLiteral("palette past the end of the data"));
    // Sized for every index the pixels can hold, not for paletteCount. At 4 bits with 10 stored
    // colours, indexes 10 to 15 come out black instead of reading past the list.
    QList<QRgb> palette(bits <= 8 ? int64_t(1) << bits : 0, qRgb(0, 0, 0));
    if (bits <= 8) {
        for (int64_t i = 0; i < paletteCount; ++i) {
            const uchar *e = dib.at(headerSize + 4 * i);
            // Entries are stored as blue, green, red and a fourth byte that is ignored.
            palette[i] = qRgb(e[2], e[1], e[0]);
        }
    }

    // A bitmap may leave a gap between the palette and its pixels, but the pixels may not start
    // before this point.
    const int64_t paletteEnd = headerSize + paletteCount * 4;
    if (pixelStart < 0)
        pixelStart = paletteEnd;
    else if (pixelStart < paletteEnd)
        dib.fail(QStringLiteral("pixel offset %1 inside the header").arg(pixelStart));

    // Rows are padded to a multiple of 4 bytes. A row 5 pixels wide at 24 bits is 120 bits: (120 +
    // 31) / 32 is 4, times 4 gives 16 bytes, 15 of colour and 1 of padding.
    const int64_t stride = (width * bits + 31) / 32 * 4;
    if (!dib.has(pixelStart, stride * height))
        dib.fail(QStringLiteral("pixel rows past the end of the data"));
    const int64_t maskStart = pixelStart + stride * height;
    // The same rounding at one bit per pixel: a mask 48 pixels wide takes 8 bytes a row, not 6.
    const int64_t maskStride = (width + 31) / 32 * 4;
    // The mask must be present even when the alpha channel will be used instead of it.
    if (kind == DibKind::Icon && !dib.has(maskStart, maskStride * height))
        dib.fail(QStringLiteral("mask rows past the end of the data"));

    QImage image(int(width), int(height),
                 kind == DibKind::Icon ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        throw EOutOfMemory(QStringLiteral("Out of memory"));

    bool anyAlpha = false;
    for (int64_t row = 0; row < height; ++row) {
        const uchar *src = dib.at(pixelStart + row * stride);
        // Stored bottom row first, row 0 of a picture 3 high goes to y = 2.
        const int y = int(topDown ? row : height - 1 - row);
        auto *dst = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int64_t x = 0; x < width; ++x) {
            switch (bits) {
            case 1:
                // The leftmost pixel is in the highest bit: x = 10 is in byte 1, shifted right by
                // 5.
                dst[x] = palette[(src[x / 8] >> (7 - x % 8)) & 1];
                break;
            case 4:
                // Of the two pixels in a byte, the even x is in the high four bits.
                dst[x] = palette[(src[x / 2] >> (x % 2 ? 0 : 4)) & 15];
                break;
            case 8:
                dst[x] = palette[src[x]];
                break;
            case 24:
                dst[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            default: {
                const uchar *p = src + 4 * x;
                // A plain bitmap's fourth byte is padding; an icon's is alpha.
                const int alpha = kind == DibKind::Icon ? p[3] : 255;
                // Stays false when every fourth byte is zero; the mask then decides, as otherwise
                // the whole icon would be invisible.
                anyAlpha = anyAlpha || alpha != 0;
                dst[x] = qRgba(p[2], p[1], p[0], alpha);
                break;
            }
            }
        }
    }

    // A 32-bit icon image whose alpha channel is in use carries its own
    // transparency; every other icon image takes it from the mask.
    if (kind == DibKind::Icon && !(bits == 32 && anyAlpha)) {
        for (int64_t row = 0; row < height; ++row) {
            const uchar *src = dib.at(maskStart + row * maskStride);
            auto *dst = reinterpret_cast<QRgb *>(image.scanLine(int(height - 1 - row)));
            for (int64_t x = 0; x < width; ++x) {
                const bool transparent = (src[x / 8] >> (7 - x % 8)) & 1;
                // Setting the alpha to full matters for 32-bit images whose alpha bytes were all
                // zero; palette and 24-bit pixels are opaque already.
                dst[x] = transparent ? qRgba(0, 0, 0, 0) : (dst[x] | 0xff000000u);
            }
        }
    }
    return image;
}

// Checks the size, copies the signature and the needed chunks into a new buffer, and lets Qt
// decode that. The result is converted to ARGB32 so that it has the same format as the images
// decodeDib makes for icons.
QImage decodeIconPng(const Bytes &png)
{
    // Width and height stand big-endian in the IHDR chunk; checked before
    // the decoder sees the data, so a damaged entry cannot ask for a huge image.
    constexpr int64_t ihdrWidth = 16;
    if (!png.has(0, ihdrWidth + 8))
        png.fail(QStringLiteral("PNG image too short"));
    const uchar *p = png.at(ihdrWidth);
    const int64_t w = int64_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    const int64_t h = int64_t(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7];
    constexpr int64_t maxIconSide = 1024;
    if (w <= 0 || h <= 0 || w > maxIconSide || h > maxIconSide)
        png.fail(QStringLiteral("PNG image of %1 x %2 out of range").arg(w).arg(h));
    // Only the chunks that make the picture reach the decoder: compressed
    // text and profile chunks can inflate without bound, and an icon needs
    // none of them.
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!png.has(0, 8) || std::memcmp(png.at(0), signature, 8) != 0)
        png.fail(QStringLiteral("PNG signature missing"));
    QByteArray kept(reinterpret_cast<const char *>(png.at(0)), 8);
    int64_t at = 8;
    bool ended = false;
    // Each turn moves on by at least 12 bytes, so the loop ends at IEND or fails at the end of the
    // data. Bytes after IEND are not copied.
    while (!ended) {
        if (!png.has(at, 8))
            png.fail(QStringLiteral("PNG chunk past the end"));
        const uchar *c = png.at(at);
        const int64_t length = int64_t(c[0]) << 24 | c[1] << 16 | c[2] << 8 | c[3];
        // Beyond the 8 bytes of length and type come the chunk's data and a 4-byte checksum.
        if (!png.has(at + 8, length + 4))
            png.fail(QStringLiteral("PNG chunk past the end"));
        const QByteArray type(reinterpret_cast<const char *>(c + 4), 4);
        ended = type == "IEND";
        // Chunks are copied whole, checksum included, so they stay valid. An IHDR with 13 bytes of
        // data takes 25, moving at from 8 to 33.
        if (type == "IHDR" || type == "PLTE" || type == "IDAT" || type == "IEND" || type == "tRNS")
            kept.append(reinterpret_cast<const char *>(c), qsizetype(length + 12));
        at += length + 12;
    }
    const QImage image = QImage::fromData(kept, "PNG");
    if (image.isNull())
        png.fail(QStringLiteral("PNG image cannot be decoded"));
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

namespace graphics {

QImage decodeBitmapFile(const QByteArray &file)
{
    const Bytes bytes(reinterpret_cast<const uchar *>(file.constData()), file.size(),
                      Msg::InvalidBitmap);
    constexpr int64_t fileHeaderSize = 14;
    if (!bytes.has(0, fileHeaderSize) || file[0] != 'B' || file[1] != 'M')
        bytes.fail(QStringLiteral("no bitmap signature"));
    const int64_t pixelOffset = bytes.u32(10);
    const Bytes dib(bytes.at(fileHeaderSize), bytes.size() - fileHeaderSize, Msg::InvalidBitmap);
    // Without this check the subtraction below could go negative, which decodeDib takes to mean
    // that the pixels follow the palette.
    if (pixelOffset < fileHeaderSize)
        bytes.fail(QStringLiteral("pixel offset %1 inside the header").arg(pixelOffset));
    // The file counts the offset from its own start, the view from byte 14: an offset of 54
    // becomes 40, just after a 40-byte header.
    return decodeDib(dib, pixelOffset - fileHeaderSize, DibKind::Bitmap);
}

QList<QImage> decodeIconFile(const QByteArray &file)
{
    const Bytes bytes(reinterpret_cast<const uchar *>(file.constData()), file.size(),
                      Msg::InvalidIcon);
    if (!bytes.has(0, 6) || bytes.u16(0) != 0 || bytes.u16(2) != 1)
        bytes.fail(QStringLiteral("no icon signature"));
    const int64_t count = bytes.u16(4);
    if (count == 0)
        bytes.fail(QStringLiteral("no images"));
    // Three images make a directory that ends at 6 + 48 = 54.
    const int64_t directoryEnd = 6 + 16 * count;
    if (!bytes.has(0, directoryEnd))
        bytes.fail(QStringLiteral("directory past the end of the data"));

    QList<QImage> images;
    images.reserve(count);
    for (int64_t i = 0; i < count; ++i) {
        const int64_t entry = 6 + 16 * i;
        // Only the size and offset of an entry are used; width, height and depth come from the
        // image itself. One bad entry fails the whole file.
        const int64_t size = bytes.u32(entry + 8);
        const int64_t offset = bytes.u32(entry + 12);
        if (offset < directoryEnd)
            bytes.fail(QStringLiteral("image %1 overlaps the directory").arg(i + 1));
        if (!bytes.has(offset, size))
            bytes.fail(QStringLiteral("image %1 past the end of the data").arg(i + 1));
        // The view ends with this image, so a wrong header in it cannot read into its neighbour.
        const Bytes image(bytes.at(offset), size, Msg::InvalidIcon);
        static constexpr uchar pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        if (image.has(0, 8) && std::equal(pngSignature, pngSignature + 8, image.at(0)))
            images.append(decodeIconPng(image));
        else
            images.append(decodeDib(image, -1, DibKind::Icon));
    }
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
