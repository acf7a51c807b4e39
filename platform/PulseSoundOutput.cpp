#include "platform/PulseSoundOutput.h"

#include "platform/WavImage.h"
#include "platform/process/StartupMarks.h"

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
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

namespace {

// Sounds go to the server in pieces this long (a tone in one), far ahead of
// what it asks for, so that a busy machine cannot starve them.
constexpr microseconds WritePiece{4000000};
// A finished stream is closed this much later: closing makes the server
// withdraw what it has not played yet, and a server may call a stream
// drained before its sink has played the last of it.
constexpr microseconds RetireDelay{100000};
// Silence played ahead of a sound when the sink sleeps: a sink waking up may
// drop what it is given first, and this is what it drops.
constexpr microseconds WakeLead{10000};
constexpr microseconds MinRecheck{5000};
// How long a sound waits for a connection to a server that stopped answering:
// enough for one that has come back to finish connecting.
constexpr std::chrono::milliseconds ReconnectGrace{100};
constexpr std::uint32_t ServerDefault = std::numeric_limits<std::uint32_t>::max();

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

pa_usec_t rtAfter(microseconds delay)
{
    return pa_rtclock_now() + pa_usec_t(std::max<microseconds>(delay, microseconds(0)).count());
}

} // namespace

struct PulseSoundOutput::Impl {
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

bool PulseSoundOutput::Impl::ensureLoop()
{
    std::call_once(loopOnce, [this] {
        pa_threaded_mainloop *l = pa_threaded_mainloop_new();
        if (l == nullptr)
            return;
        pa_threaded_mainloop_set_name(l, "sound output");
        if (pa_threaded_mainloop_start(l) < 0) {
            pa_threaded_mainloop_free(l);
            return;
        }
        loop.store(l);
    });
    return loop.load() != nullptr;
}

// Keeps one connection. A failed or closed one is replaced here, on the next
// use, so a server that went away and came back is found again.
bool PulseSoundOutput::Impl::ensureContext()
{
    if (closing)
        return false;
    if (context != nullptr) {
        if (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
            return true;
        dropContext();
    }
    context = pa_context_new(api(), "Voxaline");
    if (context == nullptr)
        return false;
    pa_context_set_state_callback(context, &Impl::onContextState, this);
    if (pa_context_connect(context, server.empty() ? nullptr : server.c_str(),
                           PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        dropContext();
        return false;
    }
    return true;
}

void PulseSoundOutput::Impl::dropContext()
{
    closeRetired();
    dropSpare();
    if (context == nullptr)
        return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_set_subscribe_callback(context, nullptr, nullptr);
    sinkLookup = SinkLookup::None;
    sinkWatched = false;
    sinkQueries = 0;
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
}

void PulseSoundOutput::Impl::setStage(Playback *pb, Stage stage)
{
    {
        std::lock_guard lock(mutex);
        if (pb->stage == Stage::Done || pb->stage == Stage::Failed)
            return;
        pb->stage = stage;
        if (stage == Stage::Playing)
            pb->startedAt = Clock::now();
    }
    changed.notify_all();
}

// Starts the stream when the gap after the previous sound has passed and the
// connection is up; otherwise arranges to be called again then.
void PulseSoundOutput::Impl::start(Playback *pb)
{
    if (context == nullptr || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        setStage(pb, Stage::Failed);
        return;
    }
    Clock::time_point now = Clock::now();
    if (pb->notBefore > now) {
        if (pb->startTimer == nullptr) {
            auto delay = std::chrono::ceil<microseconds>(pb->notBefore - now);
            pb->startTimer =
                pa_context_rttime_new(context, rtAfter(delay), &Impl::onStartTimer, pb);
            if (pb->startTimer == nullptr)
                setStage(pb, Stage::Failed);
        }
        return;
    }
    if (!ready()) {
        waiting = pb;
        if (pa_context_get_state(context) == PA_CONTEXT_READY && sinkLookup == SinkLookup::None)
            lookUpSink();
        return;
    }
    createStream(pb);
}

pa_stream *PulseSoundOutput::Impl::newStream(const pa_sample_spec &format, pa_stream_flags_t flags)
{
    pa_stream *stream = pa_stream_new(context, "Tone", &format, nullptr);
    if (stream == nullptr)
        return nullptr;
    pa_buffer_attr attr;
    attr.maxlength = ServerDefault;
    attr.tlength =
        std::uint32_t(pa_usec_to_bytes(pa_usec_t(microseconds(BufferTime).count()), &format));
    // Play as soon as the first bytes arrive: the server would otherwise
    // hold a short tone back until it had a full buffer.
    attr.prebuf = std::uint32_t(pa_frame_size(&format));
    attr.minreq = ServerDefault;
    attr.fragsize = ServerDefault;
    if (pa_stream_connect_playback(stream, device(), &attr,
                                   pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | flags), nullptr,
                                   nullptr) < 0) {
        pa_stream_unref(stream);
        return nullptr;
    }
    return stream;
}

void PulseSoundOutput::Impl::makeSpare()
{
    if (spare != nullptr || !ready())
        return;
    spare = newStream(spareFormat, PA_STREAM_START_CORKED);
}

void PulseSoundOutput::Impl::dropSpare()
{
    if (spare == nullptr)
        return;
    pa_stream_disconnect(spare);
    pa_stream_unref(spare);
    spare = nullptr;
}

void PulseSoundOutput::Impl::createStream(Playback *pb)
{
    if (waiting == pb)
        waiting = nullptr;
    if (spare != nullptr && (pa_stream_get_state(spare) != PA_STREAM_READY ||
                             !pa_sample_spec_equal(&spareFormat, &pb->sampleFormat)))
        dropSpare();
    spareFormat = pb->sampleFormat;
    if (spare != nullptr) {
        pb->stream = spare;
        spare = nullptr;
        pa_stream_set_state_callback(pb->stream, &Impl::onStreamState, pb);
        pa_stream_set_write_callback(pb->stream, &Impl::onStreamWrite, pb);
        if (!pb->loop && pa_stream_is_suspended(pb->stream) == 1)
            pb->lead = pa_usec_to_bytes(pa_usec_t(WakeLead.count()), &pb->sampleFormat);
        if (pa_operation *op = pa_stream_cork(pb->stream, 0, nullptr, nullptr))
            pa_operation_unref(op);
        feed(pb, pa_stream_writable_size(pb->stream));
    } else {
        pb->stream = newStream(pb->sampleFormat, pa_stream_flags_t(0));
        if (pb->stream == nullptr) {
            setStage(pb, Stage::Failed);
            return;
        }
        pa_stream_set_state_callback(pb->stream, &Impl::onStreamState, pb);
        pa_stream_set_write_callback(pb->stream, &Impl::onStreamWrite, pb);
    }
    // The next press's stream, made while this one plays.
    makeSpare();
}

void PulseSoundOutput::Impl::feed(Playback *pb, std::size_t requested)
{
    if (pb->stream == nullptr)
        return;
    const std::size_t total = pb->samples.size();
    const std::byte *data = pb->samples.data();
    if (pb->loop) {
        // At least one whole pass, so a short loop never starves.
        std::size_t want = std::max(requested, total);
        while (want > 0) {
            std::size_t at = pb->written % total;
            std::size_t n = std::min(want, total - at);
            if (pa_stream_write(pb->stream, data + at, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
                setStage(pb, Stage::Failed);
                return;
            }
            pb->written += n;
            want -= n;
        }
    } else {
        if (pb->lead > 0) {
            // Silence is all zeros once the samples are 16-bit.
            std::vector<std::byte> silence(pb->lead);
            if (pa_stream_write(pb->stream, silence.data(), silence.size(), nullptr, 0,
                                PA_SEEK_RELATIVE) < 0) {
                setStage(pb, Stage::Failed);
                return;
            }
            pb->lead = 0;
        }
        if (pb->written >= total)
            return;
        std::size_t piece = pa_usec_to_bytes(pa_usec_t(WritePiece.count()), &pb->sampleFormat) /
                            pb->frame * pb->frame;
        std::size_t n = std::min(total - pb->written, std::max(requested, piece));
        if (pa_stream_write(pb->stream, data + pb->written, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
            setStage(pb, Stage::Failed);
            return;
        }
        pb->written += n;
    }
    if (!pb->started) {
        pb->started = true;
        setStage(pb, Stage::Playing);
        // Where playback stands tells when the last sample will be heard.
        if (!pb->loop)
            askTiming(pb);
    }
    // The server says when it has played all it was given, which both
    // servers honour; where it counts its reading can stop a few bytes short.
    if (!pb->loop && pb->written >= total && pb->drainOp == nullptr) {
        pb->drainOp = pa_stream_drain(pb->stream, &Impl::onDrained, pb);
        if (pb->drainOp == nullptr)
            setStage(pb, Stage::Failed);
    }
}

void PulseSoundOutput::Impl::askTiming(Playback *pb)
{
    if (pb->stream == nullptr || pb->timingOp != nullptr)
        return;
    pb->timingOp = pa_stream_update_timing_info(pb->stream, &Impl::onTiming, pb);
    if (pb->timingOp == nullptr)
        setStage(pb, Stage::Failed);
}

// The server's answer on where playback stands: when the last sample will be
// heard, looked at again then. A server that stops answering leaves the
// caller to its deadline.
void PulseSoundOutput::Impl::onTiming(pa_stream *s, int success, void *userdata)
{
    auto *pb = static_cast<Playback *>(userdata);
    Impl *self = pb->impl;
    pa_operation_unref(pb->timingOp);
    pb->timingOp = nullptr;
    const pa_timing_info *info = pa_stream_get_timing_info(s);
    pa_usec_t latency = 0;
    int negative = 0;
    if (!success || info == nullptr || pa_stream_get_latency(s, &latency, &negative) < 0)
        return; // the stream is failing; its state callback says so
    if (negative)
        latency = 0;

    Clock::time_point now = Clock::now();
    auto ahead =
        std::min<microseconds>(microseconds(latency), pb->length + self->timing.latencyLimit);
    {
        std::lock_guard lock(self->mutex);
        pb->predictedEnd = now + ahead;
    }
    self->changed.notify_all();
    if (pb->checkTimer != nullptr)
        self->api()->time_free(pb->checkTimer);
    // Not sooner than a few milliseconds: a server that answers but does not
    // play must not be asked in a tight loop.
    pb->checkTimer = pa_context_rttime_new(self->context, rtAfter(std::max(ahead, MinRecheck)),
                                           &Impl::onCheckTimer, pb);
}

// All played, by the server's word. It may say so once the sink has taken the
// last byte, before its own buffer has played it: the predicted end, when
// later, is when it is heard.
void PulseSoundOutput::Impl::onDrained(pa_stream *, int success, void *userdata)
{
    auto *pb = static_cast<Playback *>(userdata);
    Impl *self = pb->impl;
    pa_operation_unref(pb->drainOp);
    pb->drainOp = nullptr;
    if (!success)
        return; // the stream is failing; its state callback says so
    Clock::time_point end = Clock::now();
    {
        std::lock_guard lock(self->mutex);
        if (pb->predictedEnd)
            end = std::max(end, *pb->predictedEnd);
    }
    self->finish(pb, end);
}

void PulseSoundOutput::Impl::finish(Playback *pb, Clock::time_point heardEnd)
{
    {
        std::lock_guard lock(mutex);
        pb->heardEnd = heardEnd;
        lastEnd = std::max(lastEnd, heardEnd);
        if (pb->stage == Stage::Playing)
            pb->stage = Stage::Done;
    }
    changed.notify_all();
    release(pb, false);
}

// Lets go of everything the main loop holds for this sound; no callback
// reaches it afterwards. A cut stream is closed at once, a finished one a
// little later.
void PulseSoundOutput::Impl::release(Playback *pb, bool cut)
{
    if (waiting == pb)
        waiting = nullptr;
    for (pa_time_event **timer : {&pb->startTimer, &pb->checkTimer}) {
        if (*timer != nullptr) {
            api()->time_free(*timer);
            *timer = nullptr;
        }
    }
    for (pa_operation **op : {&pb->timingOp, &pb->drainOp}) {
        if (*op != nullptr) {
            pa_operation_cancel(*op);
            pa_operation_unref(*op);
            *op = nullptr;
        }
    }
    if (pb->stream != nullptr) {
        pa_stream_set_state_callback(pb->stream, nullptr, nullptr);
        pa_stream_set_write_callback(pb->stream, nullptr, nullptr);
        if (cut) {
            pa_stream_disconnect(pb->stream);
            pa_stream_unref(pb->stream);
        } else {
            retire(pb->stream);
        }
        pb->stream = nullptr;
    }
}

// Ends a sound before its time: what was heard of it ends now.
void PulseSoundOutput::Impl::cancel(Playback *pb)
{
    release(pb, true);
    {
        std::lock_guard lock(mutex);
        if (pb->stage != Stage::Done) {
            if (pb->started)
                lastEnd = std::max(lastEnd, Clock::now());
            pb->stage = Stage::Failed;
        }
    }
    changed.notify_all();
}

void PulseSoundOutput::Impl::cancelBackground()
{
    if (background) {
        cancel(background.get());
        background.reset();
    }
}

void PulseSoundOutput::Impl::retire(pa_stream *stream)
{
    retired.push_back(stream);
    if (retireTimer == nullptr && context != nullptr)
        retireTimer =
            pa_context_rttime_new(context, rtAfter(RetireDelay), &Impl::onRetireTimer, this);
    if (retireTimer == nullptr)
        closeRetired();
}

void PulseSoundOutput::Impl::closeRetired()
{
    if (retireTimer != nullptr) {
        api()->time_free(retireTimer);
        retireTimer = nullptr;
    }
    for (pa_stream *stream : retired) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
    retired.clear();
}

// 8-bit samples go out as 16-bit: a server pads a stream with zero bytes
// where it has nothing to play, silence in 16-bit but full-scale negative in
// unsigned 8-bit (PipeWire does), a click between tones.
std::shared_ptr<PulseSoundOutput::Impl::Playback>
PulseSoundOutput::Impl::prepare(const WavImage &wav, bool keepCopy)
{
    auto pb = std::make_shared<Playback>();
    pb->impl = this;
    pb->sampleFormat.format = PA_SAMPLE_S16LE;
    pb->sampleFormat.channels = std::uint8_t(wav.format.channels);
    pb->sampleFormat.rate = wav.format.sampleRate;
    pb->frame = pa_frame_size(&pb->sampleFormat);
    const std::size_t frames = wav.samples.size() / wav.format.frameBytes();
    if (wav.format.bitsPerSample == 8) {
        pb->copy.resize(wav.samples.size() * 2);
        for (std::size_t i = 0; i < wav.samples.size(); ++i) {
            // (u - 128) * 256 as little-endian: the low byte zero, the high
            // byte u with its top bit flipped.
            pb->copy[2 * i] = std::byte(0);
            pb->copy[2 * i + 1] = wav.samples[i] ^ std::byte(0x80);
        }
        pb->samples = pb->copy;
    } else if (keepCopy) {
        pb->copy.assign(wav.samples.begin(), wav.samples.end());
        pb->samples = pb->copy;
    } else {
        pb->samples = wav.samples;
    }
    pb->length = microseconds(std::int64_t(double(frames) * 1e6 / wav.format.sampleRate));
    return pb;
}

void PulseSoundOutput::Impl::onContextState(pa_context *c, void *userdata)
{
    auto *self = static_cast<Impl *>(userdata);
    pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_READY) {
        self->unanswered = false;
        markStartupOnce("sound connected");
        self->lookUpSink();
    }
    Playback *pb = self->waiting;
    if (pb == nullptr) {
        if (state == PA_CONTEXT_READY)
            self->makeSpare();
        return;
    }
    if (state == PA_CONTEXT_READY) {
        if (self->ready())
            self->createStream(pb);
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        self->waiting = nullptr;
        self->setStage(pb, Stage::Failed);
    }
}

void PulseSoundOutput::Impl::onStreamState(pa_stream *s, void *userdata)
{
    auto *pb = static_cast<Playback *>(userdata);
    pa_stream_state_t state = pa_stream_get_state(s);
    if (state == PA_STREAM_READY)
        pb->impl->feed(pb, pa_stream_writable_size(s));
    else if (!PA_STREAM_IS_GOOD(state))
        pb->impl->setStage(pb, Stage::Failed);
}

void PulseSoundOutput::Impl::onStreamWrite(pa_stream *, std::size_t bytes, void *userdata)
{
    auto *pb = static_cast<Playback *>(userdata);
    pb->impl->feed(pb, bytes);
}

void PulseSoundOutput::Impl::onStartTimer(pa_mainloop_api *api, pa_time_event *e, const timeval *,
                                          void *userdata)
{
    auto *pb = static_cast<Playback *>(userdata);
    api->time_free(e);
    pb->startTimer = nullptr;
    pb->notBefore = Clock::time_point::min();
    pb->impl->start(pb);
}

void PulseSoundOutput::Impl::onCheckTimer(pa_mainloop_api *api, pa_time_event *e, const timeval *,
                                          void *userdata)
{
    auto *pb = static_cast<Playback *>(userdata);
    api->time_free(e);
    pb->checkTimer = nullptr;
    pb->impl->askTiming(pb);
}

void PulseSoundOutput::Impl::onRetireTimer(pa_mainloop_api *api, pa_time_event *e, const timeval *,
                                           void *userdata)
{
    auto *self = static_cast<Impl *>(userdata);
    api->time_free(e);
    self->retireTimer = nullptr;
    self->closeRetired();
}

// Asks the server whether it has the sink, and has it tell of sinks that
// come and go, which are asked about again. A stream waiting for the answer
// goes on once it is in.
void PulseSoundOutput::Impl::lookUpSink()
{
    if (sink.empty() || context == nullptr || pa_context_get_state(context) != PA_CONTEXT_READY)
        return;
    if (!sinkWatched) {
        sinkWatched = true;
        pa_context_set_subscribe_callback(context, &Impl::onSinkEvent, this);
        if (pa_operation *op =
                pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr))
            pa_operation_unref(op);
    }
    // The last answer decides: what a sink was before it is asked again
    // says nothing now.
    sinkSeen = false;
    pa_operation *op =
        pa_context_get_sink_info_by_name(context, sink.c_str(), &Impl::onSinkInfo, this);
    if (op == nullptr) {
        if (sinkQueries == 0)
            sinkLookup = SinkLookup::Missing;
        return;
    }
    pa_operation_unref(op);
    ++sinkQueries;
    sinkLookup = SinkLookup::Asking;
}

void PulseSoundOutput::Impl::onSinkInfo(pa_context *, const pa_sink_info *info, int eol,
                                        void *userdata)
{
    auto *self = static_cast<Impl *>(userdata);
    if (info != nullptr && self->sink == info->name)
        self->sinkSeen = true;
    if (eol == 0 || --self->sinkQueries > 0 || self->sinkLookup != SinkLookup::Asking)
        return;
    const SinkLookup now = self->sinkSeen ? SinkLookup::Present : SinkLookup::Missing;
    // A stream made ahead goes where the last answer said.
    self->dropSpare();
    self->sinkLookup = now;
    if (now == SinkLookup::Present) {
        self->missingTold = false;
    } else if (!self->missingTold) {
        self->missingTold = true;
        if (self->sinkMissing)
            self->sinkMissing(self->sink);
    }
    if (self->waiting != nullptr)
        self->createStream(self->waiting);
    else
        self->makeSpare();
}

void PulseSoundOutput::Impl::onSinkEvent(pa_context *, pa_subscription_event_type_t type,
                                         std::uint32_t, void *userdata)
{
    auto *self = static_cast<Impl *>(userdata);
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SINK &&
        (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE))
        self->lookUpSink();
}

PulseSoundOutput::PulseSoundOutput(std::string server)
    : PulseSoundOutput(std::move(server), Timing{})
{
}

PulseSoundOutput::PulseSoundOutput(std::string server, Timing timing)
    : d(std::make_unique<Impl>(std::move(server), timing))
{
}

PulseSoundOutput::~PulseSoundOutput()
{
    pa_threaded_mainloop *loop = d->loop.load();
    if (loop == nullptr)
        return;
    {
        LoopLock lock(loop);
        d->closing = true;
        d->cancelBackground();
        d->dropContext();
    }
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
}

bool PulseSoundOutput::playSync(std::span<const std::byte> image)
{
    Impl::Opening opening = d->open(image, false);
    if (!opening.playback)
        return opening.answer;
    auto pb = std::move(opening.playback);
    std::uint64_t stops;
    auto setup = d->timing.setup;
    bool reconnecting = false;
    // The wait for the stream counts from the end of the gap, which the
    // main loop's start timer clears: the caller keeps its own copy.
    Clock::time_point notBefore;
    {
        LoopLock lock(d->loop.load());
        if (!d->lineUp(pb.get(), stops))
            return false;
        notBefore = pb->notBefore;
        reconnecting = d->unanswered && pa_context_get_state(d->context) != PA_CONTEXT_READY;
        if (reconnecting)
            setup = std::min<std::chrono::milliseconds>(setup, ReconnectGrace);
        d->start(pb.get());
    }

    bool heard = false;
    bool timedOut = false;
    {
        std::unique_lock lock(d->mutex);
        auto stopped = [&] { return d->stops != stops; };
        auto setupDeadline = std::max(Clock::now(), notBefore) + setup;
        d->changed.wait_until(lock, setupDeadline,
                              [&] { return pb->stage != Stage::Waiting || stopped(); });
        timedOut = pb->stage == Stage::Waiting && !stopped();
        if (pb->stage == Stage::Playing) {
            // The clip's length and a margin, or longer while the server
            // reports more in its buffers, up to a limit.
            auto deadline = [&] {
                auto base = pb->startedAt + pb->length + d->timing.drainMargin;
                auto limit = base + d->timing.latencyLimit;
                if (pb->predictedEnd)
                    base = std::max(base, *pb->predictedEnd + d->timing.drainMargin);
                return std::min(base, limit);
            };
            while (pb->stage == Stage::Playing && !stopped() && Clock::now() < deadline())
                d->changed.wait_until(lock, deadline());
            timedOut = pb->stage == Stage::Playing && !stopped();
        }
        if (pb->stage == Stage::Done && !stopped()) {
            // Return when the last sample has been heard, not merely sent.
            heard = !d->changed.wait_until(lock, pb->heardEnd, stopped);
        }
    }
    {
        LoopLock lock(d->loop.load());
        // Still waiting for the stream, or for an answer on where playback
        // stands: the server has stopped answering, not merely fallen behind.
        const bool noAnswer = timedOut && (!pb->started || pb->timingOp != nullptr);
        if (!heard)
            d->cancel(pb.get());
        // A server that does not answer in time is given up; the next sound
        // connects afresh. A connection being made again goes on.
        if (timedOut && !reconnecting)
            d->dropContext();
        if (noAnswer)
            d->unanswered = true;
    }
    return heard;
}

bool PulseSoundOutput::playAsync(std::span<const std::byte> image, bool loop)
{
    Impl::Opening opening = d->open(image, true);
    if (!opening.playback)
        return opening.answer;
    auto pb = std::move(opening.playback);
    pb->loop = loop;
    LoopLock lock(d->loop.load());
    std::uint64_t stops;
    if (!d->lineUp(pb.get(), stops))
        return false;
    d->background = pb;
    d->start(pb.get());
    return true;
}

PulseSoundOutput::Impl::Opening PulseSoundOutput::Impl::open(std::span<const std::byte> image,
                                                             bool keepCopy)
{
    WavImage wav = parseWavImage(image.data(), image.size());
    if (!wav.ok())
        return {};
    if (wav.samples.empty()) {
        stop();
        return {nullptr, true};
    }
    if (!ensureLoop())
        return {};
    return {prepare(wav, keepCopy)};
}

bool PulseSoundOutput::Impl::lineUp(Playback *pb, std::uint64_t &stopsNow)
{
    cancelBackground();
    {
        std::lock_guard guard(mutex);
        pb->notBefore = lastEnd + timing.gap;
        stopsNow = stops;
    }
    return ensureContext();
}

void PulseSoundOutput::stop()
{
    d->stop();
}

void PulseSoundOutput::Impl::stop()
{
    {
        std::lock_guard lock(mutex);
        ++stops;
    }
    changed.notify_all();
    pa_threaded_mainloop *running = loop.load();
    if (running == nullptr)
        return;
    LoopLock lock(running);
    cancelBackground();
}

bool PulseSoundOutput::isPlaying() const
{
    pa_threaded_mainloop *loop = d->loop.load();
    if (loop == nullptr)
        return false;
    LoopLock lock(loop);
    if (!d->background)
        return false;
    std::lock_guard guard(d->mutex);
    switch (d->background->stage) {
    case Stage::Waiting:
    case Stage::Playing:
        return true;
    case Stage::Done:
        return Clock::now() < d->background->heardEnd;
    case Stage::Failed:
        return false;
    }
    return false;
}

void PulseSoundOutput::warmUp()
{
    if (!d->ensureLoop())
        return;
    // Even making a connection object reads configuration files: leave all
    // of it to the main loop thread.
    pa_threaded_mainloop *loop = d->loop.load();
    LoopLock lock(loop);
    pa_mainloop_api_once(
        pa_threaded_mainloop_get_api(loop),
        [](pa_mainloop_api *, void *userdata) { static_cast<Impl *>(userdata)->ensureContext(); },
        d.get());
}

void PulseSoundOutput::setGap(std::chrono::milliseconds gap)
{
    std::lock_guard guard(d->mutex);
    d->timing.gap = gap;
}

void PulseSoundOutput::setSink(const std::string &name, SinkMissing missing)
{
    if (!d->ensureLoop())
        return;
    LoopLock lock(d->loop.load());
    d->sinkMissing = std::move(missing);
    if (name == d->sink)
        return;
    d->sink = name;
    d->missingTold = false;
    d->dropSpare();
    // Until the server has answered on this one, streams wait.
    d->sinkLookup = Impl::SinkLookup::None;
    d->lookUpSink();
}

std::vector<SoundOutput::Sink> PulseSoundOutput::sinks()
{
    // Filled by the loop thread; outlives a caller that stopped waiting.
    struct Listing {
        std::mutex mutex;
        std::condition_variable done;
        std::vector<Sink> sinks;
        bool finished = false;
    };
    auto listing = std::make_shared<Listing>();
    if (!d->ensureLoop())
        return {};
    const auto deadline = Clock::now() + d->timing.setup;
    bool asked = false;
    while (!asked && Clock::now() < deadline) {
        {
            LoopLock lock(d->loop.load());
            if (!d->ensureContext())
                return {};
            if (pa_context_get_state(d->context) == PA_CONTEXT_READY) {
                auto *hold = new std::shared_ptr<Listing>(listing);
                pa_operation *op = pa_context_get_sink_info_list(
                    d->context,
                    [](pa_context *, const pa_sink_info *info, int eol, void *userdata) {
                        auto *held = static_cast<std::shared_ptr<Listing> *>(userdata);
                        {
                            std::lock_guard guard((*held)->mutex);
                            if (info != nullptr)
                                (*held)->sinks.push_back(
                                    {info->name, info->description ? info->description : ""});
                            if (eol != 0)
                                (*held)->finished = true;
                        }
                        if (eol != 0) {
                            (*held)->done.notify_all();
                            delete held;
                        }
                    },
                    hold);
                if (op == nullptr) {
                    delete hold;
                    return {};
                }
                pa_operation_unref(op);
                asked = true;
                continue;
            }
        }
        // Still connecting.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::unique_lock lock(listing->mutex);
    if (!asked || !listing->done.wait_until(lock, deadline, [&] { return listing->finished; }))
        return {};
    return listing->sinks;
}

bool PulseSoundOutput::isConnected() const
{
    pa_threaded_mainloop *loop = d->loop.load();
    if (loop == nullptr)
        return false;
    LoopLock lock(loop);
    return d->context != nullptr && pa_context_get_state(d->context) == PA_CONTEXT_READY;
}
