// The sound output's calls: each waits on the main loop thread's work under
// its lock, with the deadlines the class promises.
#include "platform/PulseOutputImpl.h"

#include "platform/WavImage.h"
#include "platform/process/StartupMarks.h"

#include <thread>

using namespace pulse;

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

void PulseSoundOutput::stop()
{
    d->stop();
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
