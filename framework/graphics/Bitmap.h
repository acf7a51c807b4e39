#pragma once

#include "framework/core/Events.h"
#include "framework/core/Persistent.h"
#include "framework/graphics/Graphics.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

class TStream;

// A picture held as the bytes of a bitmap file together with its decoded
// image. The bytes are kept exactly as loaded, so saving gives back the same
// file. Stored in a window layout as the binary property "Data": a 4-byte
// little-endian length followed by that many bytes of the file.
class TBitmap : public QObject, public TPersistent {
    Q_OBJECT
public:
    explicit TBitmap(QObject *parent = nullptr);
    ~TBitmap() override;
    QObject *object() override { return this; }

    // Replaces the picture with the bitmap file that fills source from its
    // position to its end; no bytes make the picture empty. A malformed file
    // fails with EInvalidGraphic and leaves the picture as it was.
    void LoadFromStream(TStream *source);
    // Writes the file bytes at target's position.
    void SaveToStream(TStream *target) const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    // The same as LoadFromStream, from bytes in memory.
    void setData(const QByteArray &file);
    const QByteArray &data() const { return m_data; }
    void Clear();

    bool Empty() const { return m_data.isEmpty(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    // The decoded picture (RGB32); a null image when empty.
    const QImage &image() const { return m_image; }
    // The colour of the bottom-left pixel; invalid when empty.
    QColor TransparentColor() const;
    // The picture with every pixel of the transparent colour see-through.
    QImage transparentImage() const;

    // No source: empty. Another bitmap: a copy of its picture. Anything
    // else fails with EConvertError.
    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;
    // The read and write callbacks of the "Data" property.
    void ReadData(TStream *source);
    void WriteData(TStream *target) const;

    // Runs after every change of the picture.
    TNotifyEvent OnChange;

signals:
    void changed();

private:
    void Changed();

    QByteArray m_data;
    QImage m_image;
};
