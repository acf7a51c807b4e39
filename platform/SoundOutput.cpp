#include "platform/SoundOutput.h"

#include "platform/PulseSoundOutput.h"

#include <atomic>

namespace {
std::atomic<SoundOutput *> installed{nullptr};
} // namespace

SoundOutput::~SoundOutput() = default;

SoundOutput &soundOutput()
{
    if (SoundOutput *output = installed.load(std::memory_order_acquire))
        return *output;
    // Deliberately never destroyed: keys stop their sound from destructors
    // that may run late in shutdown, and the server notices the socket close.
    static PulseSoundOutput *const fallback = new PulseSoundOutput;
    return *fallback;
}

SoundOutput *installSoundOutput(SoundOutput *output)
{
    return installed.exchange(output, std::memory_order_acq_rel);
}
