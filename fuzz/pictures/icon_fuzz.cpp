/*
 * Feeds arbitrary bytes to TIcon through a memory stream and reads the pixels of whatever it
 * decodes, tolerating framework exceptions.
 */
#include "framework/core/MemoryStream.h"
#include "framework/graphics/Icon.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TMemoryStream stream;
    stream.WriteBuffer(data, int64_t(size));
    stream.SetPosition(0);
    TIcon icon;
    try {
        icon.ReadData(&stream); // the stored "Data" value is the file itself
        unsigned sum = 0;
        for (const QImage &image : icon.images())
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    sum += image.pixel(x, y);
        // The volatile store keeps the compiler from dropping the pixel reads as unused.
        volatile unsigned sink = sum + unsigned(icon.Width());
        (void)sink;
    } catch (const Exception &) {
    }
    return 0;
}
