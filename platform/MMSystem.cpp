#include "platform/MMSystem.h"

#include "platform/SoundOutput.h"

BOOL sndPlaySoundA(const void *image, UINT flags, std::size_t imageSize)
{
    try {
        SoundOutput &output = SoundOutput::current();
        if (image == nullptr) {
            output.stop();
            return 1;
        }
        // Only images in memory: there are no sound files or named sounds.
        if ((flags & SND_MEMORY) == 0)
            return 0;
        if ((flags & SND_NOSTOP) != 0 && output.isPlaying())
            return 0;
        std::span bytes(static_cast<const std::byte *>(image), imageSize);
        // A loop only makes sense in the background; a looping synchronous
        // call would never return, so it plays once.
        if ((flags & SND_ASYNC) != 0)
            return output.playAsync(bytes, (flags & SND_LOOP) != 0) ? 1 : 0;
        return output.playSync(bytes) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
