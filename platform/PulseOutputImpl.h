#pragma once

// The sound output's inside, shared by its files: the connection
// (PulseConnection.cpp), each sound on its way (PulsePlayback.cpp) and the
// calls (PulseSoundOutput.cpp). Included by those alone, so that libpulse
// stays out of what the rest of the program includes.
#include "platform/PulseSoundOutput.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

struct WavImage;

namespace pulse {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

// Sounds go to the server in pieces this long (a tone in one), far ahead of
// what it asks for, so that a busy machine cannot starve them.
inline constexpr microseconds WritePiece{4000000};
// A finished stream is closed this much later: closing makes the server
// withdraw what it has not played yet, and a server may call a stream
// drained before its sink has played the last of it.
inline constexpr microseconds RetireDelay{100000};
// Silence played ahead of a sound when the sink sleeps: a sink waking up may
// drop what it is given first, and this is what it drops.
inline constexpr microseconds WakeLead{10000};
inline constexpr microseconds MinRecheck{5000};
// How long a sound waits for a connection to a server that stopped answering:
// enough for one that has come back to finish connecting.
inline constexpr std::chrono::milliseconds ReconnectGrace{100};
inline constexpr std::uint32_t ServerDefault = std::numeric_limits<std::uint32_t>::max();

class LoopLock {
public:
    explicit LoopLock(pa_threaded_mainloop *loop) : m_loop(loop)
    {
        pa_threaded_mainloop_lock(loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

enum class Stage { Waiting, Playing, Done, Failed };

inline pa_usec_t rtAfter(microseconds delay)
{
    return pa_rtclock_now() + pa_usec_t(std::max<microseconds>(delay, microseconds(0)).count());
}

} // namespace pulse

struct PulseSoundOutput::Impl {
    using Clock = pulse::Clock;
    using microseconds = pulse::microseconds;
    using Stage = pulse::Stage;

    // One sound on its way to the server. What it plays is fixed before it
    // is lined up. Its main loop side is touched under the loop lock only
    // (the caller, too, reads it only while holding that lock); the part the
    // caller waits on is under `mutex`, which the loop thread takes after
    // the loop lock, never before.
    struct Playback {
        Impl *impl = nullptr;
        std::vector<std::byte> copy; // a background sound outlives the caller's bytes
        std::span<const std::byte> samples;
        pa_sample_spec sampleFormat{};
        std::size_t frame = 1;
        microseconds length{};
        bool loop = false;

        // Main loop side. When the gap after the last sound ends; the start
        // timer clears it once it has run.
        Clock::time_point notBefore;
        pa_stream *stream = nullptr;
        pa_time_event *startTimer = nullptr;
        pa_time_event *checkTimer = nullptr;
        pa_operation *timingOp = nullptr;
        pa_operation *drainOp = nullptr;
        // Silence ahead of the samples, in bytes (see WakeLead).
        std::size_t lead = 0;
        std::size_t written = 0;
        bool started = false;

        // Under `mutex`.
        Stage stage = Stage::Waiting;
        Clock::time_point startedAt;
        // When the last sample will be heard, from where the server last
        // said playback stood.
        std::optional<Clock::time_point> predictedEnd;
        Clock::time_point heardEnd;
    };

    Impl(std::string serverAddress, Timing t) : server(std::move(serverAddress)), timing(t) {}

    std::string server;
    Timing timing;
    std::once_flag loopOnce;
    std::atomic<pa_threaded_mainloop *> loop{nullptr};

    // Under the loop lock.
    bool closing = false;
    // A wait ran out with no word from the server. Until a connection is up
    // again, a sound waits for it only briefly, and the connection is left
    // to go on when it is not up by then: presses queued behind a hung
    // server would otherwise hold the caller for the sum of their deadlines.
    bool unanswered = false;
    pa_context *context = nullptr;
    // A stream made ahead, corked, so that a press finds one ready: making
    // one takes the server a while, PipeWire's the longer. Corked, it keeps
    // no sink awake.
    pa_stream *spare = nullptr;
    pa_sample_spec spareFormat{PA_SAMPLE_S16LE, 11025, 1};
    Playback *waiting = nullptr; // waits for the connection
    std::shared_ptr<Playback> background;
    std::vector<pa_stream *> retired;
    pa_time_event *retireTimer = nullptr;
    // The sink asked for (empty: the server's default) and whether the
    // server has it: streams go to it only while it is known to be there,
    // so a sink that is gone costs no sound.
    std::string sink;
    enum class SinkLookup { None, Asking, Present, Missing } sinkLookup = SinkLookup::None;
    bool sinkSeen = false;    // during a lookup: the server named it
    int sinkQueries = 0;      // asked and not yet answered
    bool sinkWatched = false; // this connection tells of sinks that come and go
    bool missingTold = false; // since the sink was last there
    SinkMissing sinkMissing;

    // Under `mutex`.
    mutable std::mutex mutex;
    std::condition_variable changed;
    Clock::time_point lastEnd;
    std::uint64_t stops = 0;

    pa_mainloop_api *api() const { return pa_threaded_mainloop_get_api(loop.load()); }
    bool ensureLoop();
    bool ensureContext();
    void dropContext();
    void start(Playback *pb);
    void createStream(Playback *pb);
    pa_stream *newStream(const pa_sample_spec &format, pa_stream_flags_t flags);
    void makeSpare();
    void dropSpare();
    void feed(Playback *pb, std::size_t requested);
    void askTiming(Playback *pb);
    void finish(Playback *pb, Clock::time_point heardEnd);
    void release(Playback *pb, bool cut);
    void cancel(Playback *pb);
    void cancelBackground();
    void setStage(Playback *pb, Stage stage);
    void retire(pa_stream *stream);
    void closeRetired();
    std::shared_ptr<Playback> prepare(const WavImage &wav, bool keepCopy);
    void stop();
    // Where streams go: the sink while it is there, else the default.
    const char *device() const
    {
        return !sink.empty() && sinkLookup == SinkLookup::Present ? sink.c_str() : nullptr;
    }
    // Ready for a stream: connected, and where it is to go is known.
    bool ready() const
    {
        return context != nullptr && pa_context_get_state(context) == PA_CONTEXT_READY &&
               (sink.empty() || sinkLookup == SinkLookup::Present ||
                sinkLookup == SinkLookup::Missing);
    }
    void lookUpSink();

    // How both ways of playing begin: the clip checked and made ready. With
    // no playback the call is over already and answers `answer`.
    struct Opening {
        std::shared_ptr<Playback> playback;
        bool answer = false;
    };
    Opening open(std::span<const std::byte> image, bool keepCopy);
    // Under the loop lock: what plays in the background gives way, and the
    // clip keeps the gap after the last one. Says the count of stops as of
    // now; false when there is no connection to play on.
    bool lineUp(Playback *pb, std::uint64_t &stopsNow);

    static void onContextState(pa_context *c, void *userdata);
    static void onStreamState(pa_stream *s, void *userdata);
    static void onStreamWrite(pa_stream *s, std::size_t bytes, void *userdata);
    static void onTiming(pa_stream *s, int success, void *userdata);
    static void onDrained(pa_stream *s, int success, void *userdata);
    static void onStartTimer(pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata);
    static void onCheckTimer(pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata);
    static void onRetireTimer(pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata);
    static void onSinkInfo(pa_context *c, const pa_sink_info *info, int eol, void *userdata);
    static void onSinkEvent(pa_context *c, pa_subscription_event_type_t type, std::uint32_t index,
                            void *userdata);
};
