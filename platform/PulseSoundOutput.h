#pragma once

#include "platform/SoundOutput.h"

#include <chrono>
#include <memory>
#include <string>

// Sound output through a PulseAudio server, on libpulse's asynchronous API:
// one main loop thread and one connection, kept open and made again only
// after it failed. Every wait has a deadline, so a missing, hung or dying
// server costs a silent false, never a hang; once a server has stopped
// answering, sounds wait only briefly for a new connection to it.
class PulseSoundOutput : public SoundOutput {
public:
    // The buffer asked of the server for each sound. PipeWire runs its graph
    // at a period of about a quarter of it: at 20 ms (a 5 ms period) a busy
    // machine dropped one period of a tone now and then, splitting it in two.
    // The first sample is heard soon after the press whatever its size:
    // playback starts on the first bytes, and the whole tone is written at
    // once.
    static constexpr std::chrono::milliseconds BufferTime{60};

    struct Timing {
        // To connect, or to have a stream ready for the first bytes.
        std::chrono::milliseconds setup{500};
        // Beyond the clip's own length (or the end the server predicts), for
        // the server to have played all of it.
        std::chrono::milliseconds drainMargin{250};
        // The most the latency the server reports may add to a sound.
        std::chrono::milliseconds latencyLimit{1000};
        // Silence kept between the end of one sound and the start of the
        // next (see SoundGap).
        std::chrono::milliseconds gap{SoundGap};
    };

    // server: a PulseAudio server address; empty takes libpulse's default
    // (PULSE_SERVER, then the user's socket). Never starts a server.
    explicit PulseSoundOutput(std::string server = {});
    PulseSoundOutput(std::string server, Timing timing);
    ~PulseSoundOutput() override;

    bool playSync(std::span<const std::byte> image) override;
    bool playAsync(std::span<const std::byte> image, bool loop) override;
    void stop() override;
    bool isPlaying() const override;
    void warmUp() override;
    void setGap(std::chrono::milliseconds gap) override;
    void setSink(const std::string &name, SinkMissing missing) override;
    std::vector<Sink> sinks() override;

    // The connection is up (for tests and measurements).
    bool isConnected() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
