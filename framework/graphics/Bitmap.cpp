#include "framework/graphics/Bitmap.h"
#include "framework/core/FileStream.h"
#include "framework/core/Filer.h"
#include "framework/core/Stream.h"

namespace {

// Nothing this program shows comes near this; a larger claim is damage.
constexpr int64_t MaxPictureFileSize = int64_t(128) << 20;

QByteArray readRest(TStream *source, const char *message)
{
    const int64_t left = std::max<int64_t>(0, source->Size() - source->Position());
    if (left > MaxPictureFileSize)
        throw EInvalidGraphic(formatMessage(message, {QStringLiteral("file too large")}));
    QByteArray bytes(left, Qt::Uninitialized);
    source->ReadBuffer(bytes.data(), left);
    return bytes;
}

} // namespace

TBitmap::TBitmap(QObject *parent) : QObject(parent) {}

TBitmap::~TBitmap() = default;

void TBitmap::LoadFromStream(TStream *source)
{
    setData(readRest(source, Msg::InvalidBitmap));
}

void TBitmap::SaveToStream(TStream *target) const
{
    target->WriteBuffer(m_data.constData(), m_data.size());
}

void TBitmap::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(&file);
}

void TBitmap::SaveToFile(const QString &fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

void TBitmap::setData(const QByteArray &file)
{
    if (file.isEmpty()) {
        Clear();
        return;
    }
    QImage image = graphics::decodeBitmapFile(file); // throws before anything changes
    m_data = file;
    m_image = std::move(image);
    Changed();
}

void TBitmap::Clear()
{
    if (Empty())
        return;
    m_data.clear();
    m_image = QImage();
    Changed();
}

QColor TBitmap::TransparentColor() const
{
    if (m_image.isNull())
        return QColor();
    return QColor(m_image.pixel(0, m_image.height() - 1));
}

QImage TBitmap::transparentImage() const
{
    if (m_image.isNull())
        return QImage();
    QImage out = m_image.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = m_image.pixel(0, m_image.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            if (line[x] == key)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    return out;
}

void TBitmap::Assign(TPersistent *source)
{
    if (!source) {
        Clear();
        return;
    }
    if (auto *other = dynamic_cast<TBitmap *>(source)) {
        if (other == this)
            return;
        m_data = other->m_data;
        m_image = other->m_image;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TBitmap::DefineProperties(TFiler *filer)
{
    filer->DefineBinaryProperty(
        "Data", [this](TStream *s) { ReadData(s); }, [this](TStream *s) { WriteData(s); },
        !Empty());
}

void TBitmap::ReadData(TStream *source)
{
    uchar length[4];
    source->ReadBuffer(length, 4);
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
    const auto size = uint32_t(m_data.size());
    const uchar length[4] = {uchar(size), uchar(size >> 8), uchar(size >> 16), uchar(size >> 24)};
    target->WriteBuffer(length, 4);
    SaveToStream(target);
}

void TBitmap::Changed()
{
    emit changed();
    OnChange(this);
}
