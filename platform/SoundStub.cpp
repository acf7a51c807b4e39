#include "platform/MMSystem.h"

// Placeholder until the PulseAudio output lands.
BOOL sndPlaySoundA(const void *, UINT, std::size_t)
{
    return 0;
}
