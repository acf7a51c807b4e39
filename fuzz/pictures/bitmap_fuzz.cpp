#include "framework/core/MemoryStream.h"
#include "framework/graphics/Bitmap.h"

#include <cstddef>
#include <cstdint>

namespace {

// Reads every pixel, so that a wrong size or stride shows as a bad access.
unsigned touch(const QImage &image)
{
    unsigned sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += image.pixel(x, y);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // As a file.
    TBitmap bitmap;
    try {
        bitmap.setData(bytes);
        volatile unsigned sink = touch(bitmap.image()) + touch(bitmap.transparentImage());
        (void)sink;
        (void)bitmap.TransparentColor();
    } catch (const Exception &) {
    }

    // As the stored "Data" value: a length, then the file.
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    TBitmap stored;
    try {
        stored.ReadData(&stream);
        TMemoryStream out;
        stored.WriteData(&out);
    } catch (const Exception &) {
    }
    return 0;
}
