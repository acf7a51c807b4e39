/*
 * Keeps a picture file's bytes and the images decoded from them in step. Loading from a file goes
 * through LoadFromStream to setData, which decodes through the Format given by the subclass;
 * saving writes the kept bytes back. Listeners are told only after both members are updated.
 */
#include "framework/graphics/PictureFile.h"
#include "framework/core/FileStream.h"
#include "framework/core/Filer.h"
#include "framework/core/Stream.h"
#include "framework/graphics/Graphics.h"

// The format is held by reference, so it must outlive the picture.
TPictureFile::TPictureFile(const Format &format, QObject *parent)
    : QObject(parent), m_format(format)
{
}

TPictureFile::~TPictureFile() = default;

void TPictureFile::LoadFromStream(TStream *source)
{
    // A position past the end counts as nothing left, which empties the picture.
    const int64_t left = std::max<int64_t>(0, source->Size() - source->Position());
    // Checked before the buffer is allocated.
    if (left > m_format.maxFileSize)
        throw EInvalidGraphic(
            formatMessage(m_format.invalidMessage, {QStringLiteral("file too large")}));
    QByteArray bytes(left, Qt::Uninitialized);
    source->ReadBuffer(bytes.data(), left);
    setData(bytes);
}

void TPictureFile::SaveToStream(TStream *target) const
{
    target->WriteBuffer(m_data.constData(), m_data.size());
}

void TPictureFile::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead);
    LoadFromStream(&file);
}

void TPictureFile::SaveToFile(const QString &fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(&file);
}

void TPictureFile::setData(const QByteArray &file)
{
    if (file.isEmpty()) {
        Clear();
        return;
    }
    QList<QImage> images = m_format.decode(file); // throws before anything changes
    m_data = file;
    m_images = std::move(images);
    Changed();
}

void TPictureFile::Clear()
{
    // Clearing an empty picture notifies nobody.
    if (Empty())
        return;
    m_data.clear();
    m_images.clear();
    Changed();
}

void TPictureFile::Assign(TPersistent *source)
{
    if (!source) {
        Clear();
        return;
    }
    auto *other = dynamic_cast<TPictureFile *>(source);
    // A bitmap takes no icon, nor an icon a bitmap.
    if (other && other->metaObject()->inherits(metaObject())) {
        if (other == this)
            return;
        // The images are taken over with the bytes, so nothing is decoded again.
        m_data = other->m_data;
        m_images = other->m_images;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

void TPictureFile::DefineProperties(TFiler *filer)
{
    // The lambdas call virtual methods, so a subclass can store its value differently.
    filer->DefineBinaryProperty(
        "Data", [this](TStream *s) { ReadData(s); }, [this](TStream *s) { WriteData(s); },
        !Empty());
}

void TPictureFile::ReadData(TStream *source)
{
    // The reader hands over a stream holding exactly this value's bytes.
    LoadFromStream(source);
}

void TPictureFile::WriteData(TStream *target) const
{
    SaveToStream(target);
}

void TPictureFile::Changed()
{
    emit changed();
    OnChange(this);
}
