// Writes the program icon as PNG files for the desktop's icon theme:
//
//   vox_icon_png ICON_FILE OUTPUT_DIR SIZE...
//
// writes OUTPUT_DIR/<SIZE>x<SIZE>/apps/voxaline.png for each SIZE. The icon is
// decoded as the program decodes it; sizes above its own are the same pixels
// enlarged by a whole factor, each pixel a square, so no size shows detail the
// icon does not have.
#include "framework/graphics/Graphics.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "icon_png: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: icon_png ICON_FILE OUTPUT_DIR SIZE...\n");
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    QImage icon;
    try {
        for (const QImage &image : graphics::decodeIconFile(file.readAll())) {
            if (image.width() * image.height() > icon.width() * icon.height())
                icon = image;
        }
    } catch (const std::exception &e) {
        return fail(QString::fromLocal8Bit(e.what()));
    }
    if (icon.isNull() || icon.width() != icon.height())
        return fail(QStringLiteral("%1 holds no square image").arg(file.fileName()));

    for (int i = 3; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size < icon.width() || size % icon.width() != 0)
            return fail(QStringLiteral("size %1 is not a whole multiple of %2")
                            .arg(QString::fromLocal8Bit(argv[i]))
                            .arg(icon.width()));
        const QString dir =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        const QString path = dir + QStringLiteral("/voxaline.png");
        const QImage scaled = icon.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        if (!QDir().mkpath(dir) || !scaled.save(path, "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}
