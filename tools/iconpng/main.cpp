// Writes the program icon for the desktop's icon theme:
//
//   vox_icon_png OUTPUT_DIR SIZE=PICTURE...
//
// PICTURE is an icon file (.ico) or a pixel map (.txt, the characters of
// assets/icon/icon.txt). Each SIZE is written as
// OUTPUT_DIR/<SIZE>x<SIZE>/apps/voxaline.png, the picture's pixels enlarged
// by a whole factor, each pixel a square, so no size shows detail or colours
// the picture does not have; "scalable" is written as
// OUTPUT_DIR/scalable/apps/voxaline.svg, one square-edged rectangle for each
// run of one colour in a row. Either way the picture is decoded as the
// program decodes its icon.
#include "framework/graphics/Graphics.h"
#include "tools/picgen/PictureGen.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "vox_icon_png: %s\n", qPrintable(message));
    return 1;
}

// The largest square image of an icon file or a pixel map; null, with
// *error set, when there is none.
QImage readPicture(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return {};
    }
    QByteArray bytes = file.readAll();
    if (path.endsWith(QLatin1String(".txt"))) {
        const QStringList rows = picgen::parsePixelMap(bytes);
        QString why;
        bytes = picgen::iconFile(rows, &why, int(rows.size()));
        if (bytes.isEmpty()) {
            *error = QStringLiteral("%1: %2").arg(path, why);
            return {};
        }
    }
    QImage best;
    try {
        for (const QImage &image : graphics::decodeIconFile(bytes))
            if (image.width() * image.height() > best.width() * best.height())
                best = image;
    } catch (const std::exception &e) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(e.what()));
        return {};
    }
    if (best.isNull() || best.width() != best.height()) {
        *error = QStringLiteral("%1 holds no square image").arg(path);
        return {};
    }
    return best.convertToFormat(QImage::Format_ARGB32);
}

// The picture as SVG in its own pixel units: what is drawn at a whole
// multiple of its size has the PNG's pixels exactly.
QByteArray svgOf(const QImage &image)
{
    const int side = image.width();
    QByteArray svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" "
                                    "height=\"%1\" viewBox=\"0 0 %1 %1\" "
                                    "shape-rendering=\"crispEdges\">\n")
                         .arg(side)
                         .toUtf8();
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side;) {
            const QRgb colour = image.pixel(x, y);
            int end = x + 1;
            while (end < side && image.pixel(end, y) == colour)
                ++end;
            // The icon's pixels are wholly opaque or wholly transparent.
            if (qAlpha(colour) != 0)
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"1\" "
                                      "fill=\"%4\"/>\n")
                           .arg(x)
                           .arg(y)
                           .arg(end - x)
                           .arg(QColor(colour).name())
                           .toUtf8();
            x = end;
        }
    }
    return svg + "</svg>\n";
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vox_icon_png OUTPUT_DIR SIZE=PICTURE...\n"
                             "SIZE is a number of pixels or \"scalable\"; PICTURE an .ico "
                             "file or a .txt pixel map\n");
        return 2;
    }
    const QString outputDir = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString sizeText = arg.section(u'=', 0, 0);
        const QString path = arg.section(u'=', 1);
        if (path.isEmpty())
            return fail(QStringLiteral("%1 is not SIZE=PICTURE").arg(arg));
        QString error;
        const QImage picture = readPicture(path, &error);
        if (picture.isNull())
            return fail(error);

        if (sizeText == QLatin1String("scalable")) {
            const QString svgPath = outputDir + QStringLiteral("/scalable/apps/voxaline.svg");
            if (!writeFile(svgPath, svgOf(picture)))
                return fail(QStringLiteral("cannot write %1").arg(svgPath));
            continue;
        }
        bool ok = false;
        const int size = sizeText.toInt(&ok);
        if (!ok || size < picture.width() || size % picture.width() != 0)
            return fail(QStringLiteral("size %1 is not a whole multiple of %2 (%3)")
                            .arg(sizeText)
                            .arg(picture.width())
                            .arg(path));
        QImage big = graphics::enlargedSharp(picture, size / picture.width())
                         .convertToFormat(QImage::Format_ARGB32);
        big.setDevicePixelRatio(1);
        const QString pngPath =
            QStringLiteral("%1/%2x%2/apps/voxaline.png").arg(outputDir).arg(size);
        if (!QDir().mkpath(QFileInfo(pngPath).path()) || !big.save(pngPath, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(pngPath));
    }
    return 0;
}
