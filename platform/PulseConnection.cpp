// The sound output's connection: the main loop thread, the one connection to
// the server and what it knows of the sink, the stream made ahead, and the
// streams closed after they have played.
#include "platform/PulseOutputImpl.h"

#include "platform/process/StartupMarks.h"

using namespace pulse;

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
