#include "platform/SoundOutput.h"

#include "platform/PulseSoundOutput.h"

SoundOutput::~SoundOutput() = default;

template <> SoundOutput &ServiceSlot<SoundOutput>::fallback()
{
    // Deliberately never destroyed: keys stop their sound from destructors
    // that may run late in shutdown, and the server notices the socket close.
    static PulseSoundOutput *const output = new PulseSoundOutput;
    return *output;
}
