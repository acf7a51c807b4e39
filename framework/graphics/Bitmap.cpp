/*
 * Decodes the bytes of a bitmap file to a single image and streams them behind a length prefix.
 * BitmapFormat hands the base class the decoder and size limit; the colour and transparency
 * methods work from image(), and ReadData passes what it read to setData.
 */
#include "framework/graphics/Bitmap.h"
#include "framework/core/Stream.h"

namespace {

QList<QImage> decodeBitmap(const QByteArray &file)
{
    return {graphics::decodeBitmapFile(file)};
}

// Nothing this program shows comes near this; a larger claim is damage.
constexpr TPictureFile::Format BitmapFormat{Msg::InvalidBitmap, int64_t(128) << 20, decodeBitmap};

} // namespace

TBitmap::TBitmap(QObject *parent) : TPictureFile(BitmapFormat, parent) {}

TBitmap::~TBitmap() = default;

const QImage &TBitmap::image() const
{
    // Returned by reference, so the empty case needs an image that outlives the call.
    static const QImage none;
    return images().isEmpty() ? none : images().front();
}

QColor TBitmap::TransparentColor() const
{
    const QImage &picture = image();
    if (picture.isNull())
        return QColor();
    return QColor(picture.pixel(0, picture.height() - 1));
}

QImage TBitmap::transparentImage() const
{
    const QImage &picture = image();
    if (picture.isNull())
        return QImage();
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    // Both this key and the ARGB32 copy carry full alpha for an RGB32 picture, so whole pixels can
    // be compared.
    const QRgb key = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return out;
}

void TBitmap::ReadData(TStream *source)
{
    uchar length[4];
    source->ReadBuffer(length, 4);
    // Widened before shifting, so a high top byte cannot turn the size negative. Bytes 10 02 00 00
    // (hex) give 16 + 512 = 528.
    const int64_t size = int64_t(length[0]) | int64_t(length[1]) << 8 | int64_t(length[2]) << 16 |
                         int64_t(length[3]) << 24;
    // The length must not claim more than the stream holds; checked before
    // anything is allocated for it.
    if (size > source->Size() - source->Position())
        throw EReadError(QString::fromLatin1(Msg::ReadError));
    QByteArray bytes(size, Qt::Uninitialized);
    source->ReadBuffer(bytes.data(), size);
    setData(bytes);
}

void TBitmap::WriteData(TStream *target) const
{
    const auto size = uint32_t(data().size());
    const uchar length[4] = {uchar(size), uchar(size >> 8), uchar(size >> 16), uchar(size >> 24)};
    target->WriteBuffer(length, 4);
    SaveToStream(target);
}
