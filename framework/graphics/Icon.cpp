#include "framework/graphics/Icon.h"
#include "framework/graphics/Graphics.h"

#include <QCoreApplication>
#include <QPixmap>

namespace {

constexpr TPictureFile::Format IconFormat{Msg::InvalidIcon, int64_t(16) << 20,
                                          graphics::decodeIconFile};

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

TIcon::TIcon(QObject *parent) : TPictureFile(IconFormat, parent) {}

TIcon::~TIcon() = default;

QImage TIcon::image() const
{
    QImage best;
    for (const QImage &candidate : images()) {
        if (int64_t(candidate.width()) * candidate.height() > int64_t(best.width()) * best.height())
            best = candidate;
    }
    return best;
}

QIcon TIcon::toQIcon() const
{
    if (images().isEmpty())
        return {};
    BuiltIcon &built = lastBuiltIcon();
    if (built.data == data())
        return built.icon;
    // Whole multiples of each picture too, pixel for pixel, so that where a
    // bigger one is wanted (a scaled screen) there is one with sharp edges.
    QIcon icon;
    for (const QImage &image : images())
        for (int factor = 1; factor <= 4; ++factor) {
            QImage big = graphics::enlargedSharp(image, factor);
            big.setDevicePixelRatio(1);
            icon.addPixmap(QPixmap::fromImage(big));
        }
    if (built.icon.isNull())
        qAddPostRoutine(dropBuiltIcon);
    built = {data(), icon};
    return icon;
}
