#pragma once

#include "platform/ServiceSlot.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

// Silence kept between the end of one sound and the start of the next, so
// that a telephone hears two equal digits as two: it needs 50 ms, and the
// end of a sound is only known to a few milliseconds. A WAV file of a number
// keeps the same silence between its tones.
inline constexpr std::chrono::milliseconds SoundGap{55};

// Where sndPlaySoundA sends its images. Images are whole WAV files in
// memory, handed over as they lie; the output parses them. Everything but
// stop() is called from the user-interface thread. The one in use is
// current(): the installed one, else the process's PulseAudio output.
class SoundOutput : public ServiceSlot<SoundOutput> {
public:
    SoundOutput() = default;
    SoundOutput(const SoundOutput &) = delete;
    SoundOutput &operator=(const SoundOutput &) = delete;
    virtual ~SoundOutput();

    // Plays the image and returns once it has been heard to its end. False
    // when it cannot be played, or when stop() cut it short.
    virtual bool playSync(std::span<const std::byte> image) = 0;
    // Starts the image and returns at once; with loop it repeats until
    // stop() or the next play.
    virtual bool playAsync(std::span<const std::byte> image, bool loop) = 0;
    // Stops what plays and returns at once. Safe from any thread.
    virtual void stop() = 0;
    // True while an asynchronous sound is still to be heard.
    virtual bool isPlaying() const = 0;
    // Prepares the output in the background so that the first play does not
    // pay for it. Never blocks.
    virtual void warmUp() {}
    // The silence kept between the end of one sound and the start of the
    // next; SoundGap unless set.
    virtual void setGap(std::chrono::milliseconds gap) { (void)gap; }
    // Where the sounds go: a sink by its name, or the server's default for
    // an empty name. While that sink is not there the sounds go to the
    // default, and `missing` is told its name, once each time it is found
    // gone (from any thread); no sound fails for it.
    using SinkMissing = std::function<void(const std::string &sink)>;
    virtual void setSink(const std::string &name, SinkMissing missing)
    {
        (void)name;
        (void)missing;
    }
    // The server's sinks, for a person to choose from: by name, and as the
    // server describes them. Empty when there is no server, or when it does
    // not answer within a moment.
    struct Sink {
        std::string name;
        std::string description;
        bool operator==(const Sink &) const = default;
    };
    virtual std::vector<Sink> sinks() { return {}; }
};

template <> SoundOutput &ServiceSlot<SoundOutput>::fallback();
