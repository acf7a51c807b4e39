#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PictureFile.h"

#include <QColor>
#include <QImage>

// A picture held as the bytes of a bitmap file together with its decoded
// image. Its "Data" value in a window layout is a 4-byte little-endian
// length followed by that many bytes of the file.
class TBitmap : public TPictureFile {
    Q_OBJECT
public:
    explicit TBitmap(QObject *parent = nullptr);
    ~TBitmap() override;

    int Width() const { return image().width(); }
    int Height() const { return image().height(); }
    // The decoded picture (RGB32); a null image when empty.
    const QImage &image() const;
    // The colour of the bottom-left pixel; invalid when empty.
    QColor TransparentColor() const;
    // The picture with every pixel of the transparent colour see-through.
    QImage transparentImage() const;

    void ReadData(TStream *source) override;
    void WriteData(TStream *target) const override;
};
