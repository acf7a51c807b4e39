// Each sound on its way to the server: started after the gap, fed, timed,
// drained, and let go.
#include "platform/PulseOutputImpl.h"

#include "platform/SampleConversion.h"
#include "platform/WavImage.h"

using namespace pulse;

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
        // Uncorked before the clip is written, not after: on PulseAudio a
        // clip written to the corked stream reached the sink about 5 ms
        // later than one written once it ran (bench/sound_bench measures
        // both orders; on PipeWire they are alike).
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

// 8-bit samples go out as 16-bit (see widenTo16).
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
        pb->copy = widenTo16(wav.samples);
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
