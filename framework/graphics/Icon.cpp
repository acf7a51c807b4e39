#include "framework/graphics/Icon.h"
#include "framework/core/FileStream.h"
#include "framework/core/Filer.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Graphics.h"

#include <QCoreApplication>
#include <QPixmap>

namespace {

constexpr int64_t MaxIconFileSize = int64_t(16) << 20;

// The application, each window and the tray show the same icon file; its
// pictures are enlarged and made pixmaps once, and all share them.
struct BuiltIcon {
    QByteArray data;
    QIcon icon;
};

BuiltIcon &lastBuiltIcon()
{
    static BuiltIcon built;
    return built;
}

// Pixmaps go before the application object does.
void dropBuiltIcon()
{
    lastBuiltIcon() = {};
}

} // namespace

TIcon::TIcon(QObject *parent) : QObject(parent) {}

TIcon::~TIcon() = default;

void TIcon::LoadFromStream(TStream *source)
{
    const int64_t left = std::max<int64_t>(0, source->Size() - source->Position());
    if (left > MaxIconFileSize)
        throw EInvalidGraphic(formatMessage(Msg::InvalidIcon, {QStringLiteral("file too large")}));
    QByteArray bytes(left, Qt::Uninitialized);
    source->ReadBuffer(bytes.data(), left);
    setData(bytes);
}

void TIcon::SaveToStream(TStream *target) const
{
    target->WriteBuffer(m_data.constData(), m_data.size());
}

void TIcon::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(&file);
}

void TIcon::SaveToFile(const QString &fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

void TIcon::setData(const QByteArray &file)
{
    if (file.isEmpty()) {
        Clear();
        return;
    }
    QList<QImage> images = graphics::decodeIconFile(file); // throws before anything changes
    m_data = file;
    m_images = std::move(images);
    Changed();
}

void TIcon::Clear()
{
    if (Empty())
        return;
    m_data.clear();
    m_images.clear();
    Changed();
}

QImage TIcon::image() const
{
    QImage best;
    for (const QImage &candidate : m_images) {
        if (int64_t(candidate.width()) * candidate.height() > int64_t(best.width()) * best.height())
            best = candidate;
    }
    return best;
}

QIcon TIcon::toQIcon() const
{
    if (m_images.isEmpty())
        return {};
    BuiltIcon &built = lastBuiltIcon();
    if (built.data == m_data)
        return built.icon;
    // Whole multiples of each picture too, pixel for pixel, so that where a
    // bigger one is wanted (a scaled screen) there is one with sharp edges.
    QIcon icon;
    for (const QImage &image : m_images)
        for (int factor = 1; factor <= 4; ++factor) {
            QImage big = graphics::enlargedSharp(image, factor);
            big.setDevicePixelRatio(1);
            icon.addPixmap(QPixmap::fromImage(big));
        }
    if (built.icon.isNull())
        qAddPostRoutine(dropBuiltIcon);
    built = {m_data, icon};
    return icon;
}

void TIcon::Assign(TPersistent *source)
{
    if (!source) {
        Clear();
        return;
    }
    if (auto *other = dynamic_cast<TIcon *>(source)) {
        if (other == this)
            return;
        m_data = other->m_data;
        m_images = other->m_images;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TIcon::DefineProperties(TFiler *filer)
{
    filer->DefineBinaryProperty(
        "Data", [this](TStream *s) { ReadData(s); }, [this](TStream *s) { WriteData(s); },
        !Empty());
}

void TIcon::ReadData(TStream *source)
{
    // The reader hands over a stream holding exactly this value's bytes.
    LoadFromStream(source);
}

void TIcon::WriteData(TStream *target) const
{
    SaveToStream(target);
}

void TIcon::Changed()
{
    emit changed();
    OnChange(this);
}
