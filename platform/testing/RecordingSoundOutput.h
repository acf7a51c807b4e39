#pragma once

#include "platform/SoundOutput.h"

#include <functional>
#include <mutex>
#include <vector>

// A sound output that plays nothing and records every call, for tests of
// the units that play sounds. Calls may come from any thread.
class RecordingSoundOutput : public SoundOutput {
public:
    enum class Kind { PlaySync, PlayAsync, Stop };
    struct Call {
        Kind kind;
        const void *image = nullptr; // the caller's own buffer, not a copy
        std::size_t size = 0;
        bool loop = false;
    };

    bool playSync(std::span<const std::byte> image) override;
    bool playAsync(std::span<const std::byte> image, bool loop) override;
    void stop() override;
    bool isPlaying() const override;
    void warmUp() override;

    std::vector<Call> calls() const;
    void clear();
    int warmUps() const;
    // What the play calls return (true unless set).
    void setResult(bool result);
    // Runs inside each call, after it is recorded: lets a test look at the
    // world at the moment of the call.
    void setObserver(std::function<void(const Call &)> observer);

private:
    bool record(Call call);

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::function<void(const Call &)> m_observer;
    bool m_result = true;
    bool m_asyncPlaying = false;
    int m_warmUps = 0;
};
