// Parses any bytes as a WAV image: it must never read outside them, and a
// span it accepts must lie inside them in whole frames.

#include "platform/WavImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    WavImage image = parseWavImage(data, size);
    if (!image.ok())
        return 0;
    // The samples must lie inside the input, in whole frames.
    const auto *begin = reinterpret_cast<const std::byte *>(data);
    const std::byte *first = image.samples.data();
    if (first < begin || first + image.samples.size() > begin + size ||
        image.samples.size() % image.format.frameBytes() != 0)
        __builtin_trap();
    // Touch every sample byte, so a bad span shows under the sanitizers.
    unsigned sum = 0;
    for (std::byte b : image.samples)
        sum += unsigned(b);
    volatile unsigned sink = sum;
    (void)sink;
    return 0;
}
