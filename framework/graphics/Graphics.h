#pragma once

#include "framework/core/Exceptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QPainter;
class QPoint;

// A picture file (bitmap or icon) that cannot be decoded. The message says
// what is wrong with it.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

namespace Msg {
inline constexpr const char *InvalidBitmap = "Bitmap image is not valid: %s";
inline constexpr const char *InvalidIcon = "Icon image is not valid: %s";
} // namespace Msg

// Pictures larger than this on either side are refused rather than decoded,
// so that a damaged header can never ask for an unbounded allocation.
inline constexpr int MaxPictureSide = 4096;

namespace graphics {

// Decodes a complete bitmap file (starting with "BM") to an RGB32 image, with
// Qt's reader behind a check of the header's lengths.
// Throws EInvalidGraphic with Msg::InvalidBitmap when the file is malformed.
QImage decodeBitmapFile(const QByteArray &file);

// Decodes a complete icon file to its images (ARGB32, the mask as alpha), in
// file order, with Qt's readers (its icon reader is the "ico" image format
// plugin of Qt's GUI package). Throws EInvalidGraphic with Msg::InvalidIcon when malformed.
QList<QImage> decodeIconFile(const QByteArray &file);

// The picture enlarged by the whole factor, each pixel a square block (no
// smoothing), and marked for that device pixel ratio, so that drawn at its
// logical size on a screen scaled by factor it keeps its edges sharp.
QImage enlargedSharp(const QImage &image, int factor);
// Draws a small picture at at, on screens scaled by a whole factor pixel
// for pixel enlarged; the rest of a fractional scale without smoothing.
void drawSharp(QPainter &painter, const QPoint &at, const QImage &image);

} // namespace graphics
