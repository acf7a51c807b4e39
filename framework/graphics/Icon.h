#pragma once

#include "framework/graphics/Graphics.h"
#include "framework/graphics/PictureFile.h"

#include <QIcon>
#include <QImage>

// A picture held as the bytes of an icon file (one or more images) together
// with its decoded images. Its "Data" value in a window layout is the icon
// file bytes alone, with no length in front.
class TIcon : public TPictureFile {
    Q_OBJECT
public:
    explicit TIcon(QObject *parent = nullptr);
    ~TIcon() override;

    // The size of the largest image.
    int Width() const { return image().width(); }
    int Height() const { return image().height(); }
    // The largest image (ARGB32, transparent where the mask says so); a null
    // image when empty.
    QImage image() const;
    // All images as one icon, so that each size is drawn from the best one.
    QIcon toQIcon() const;
};
