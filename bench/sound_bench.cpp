// Measures the sound output against a private null sink, on PulseAudio and
// on PipeWire's PulseAudio server in turn: how soon after the call the first
// sample comes out, how long the call takes against the clip, the pause left
// between back-to-back tones, the CPU time a press costs (here and in the
// server), the memory a run of presses leaves, and the first tone after the
// sink has slept.
// Prints figures; asserts nothing.
//
// Usage: sound_bench [presses] [pulseaudio|pipewire]
//   presses: default 1000 for the CPU and memory run; both servers unless one is named

#include "platform/MMSystem.h"
#include "platform/PulseSoundOutput.h"
#include "platform/SampleConversion.h"
#include "platform/WavImage.h"
#include "tests/e2e/audio/AudioRig.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace audiorig;
using Ms = std::chrono::duration<double, std::milli>;

namespace {

struct Press {
    Clock::time_point call;
    Clock::time_point back;
    bool ok;
};

Press press(const std::vector<std::byte> &image)
{
    Press p;
    p.call = Clock::now();
    p.ok = sndPlaySoundA(image.data(), SND_MEMORY, image.size()) != 0;
    p.back = Clock::now();
    return p;
}

void printStats(const char *what, std::vector<double> values)
{
    if (values.empty()) {
        std::printf("%-44s no data\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    double mean = std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    std::printf("%-44s min %7.2f  median %7.2f  p90 %7.2f  max %7.2f  mean %7.2f ms (n=%zu)\n",
                what, values.front(), values[values.size() / 2], values[values.size() * 9 / 10],
                values.back(), mean, values.size());
}

double processCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval &tv) { return double(tv.tv_sec) * 1e3 + double(tv.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double childCpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    // Fields 14 and 15 of the stat line; the text starts at field 3.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stod(field);
        if (i == 15)
            stime = std::stod(field);
    }
    return (utime + stime) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

long residentKb()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double serverCpuMs(const PulseServer &server)
{
    double total = 0;
    for (pid_t pid : server.soundPids())
        total += childCpuMs(pid);
    return total;
}

// The floor for a press: a bare libpulse client that, like the program, keeps
// one connection and a corked stream made ahead, and on a press reads the
// clip, widens it to 16 bits and hands it to the server. `writeFirst` says
// whether it writes before it uncorks or uncorks before it writes.
class BareClient {
public:
    explicit BareClient(const std::string &server)
    {
        m_loop = pa_threaded_mainloop_new();
        pa_threaded_mainloop_start(m_loop);
        pa_threaded_mainloop_lock(m_loop);
        m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "floor");
        pa_context_set_state_callback(m_context, &BareClient::signal, m_loop);
        pa_context_connect(m_context, server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)) &&
               pa_context_get_state(m_context) != PA_CONTEXT_READY)
            pa_threaded_mainloop_wait(m_loop);
        m_ok = pa_context_get_state(m_context) == PA_CONTEXT_READY;
        pa_threaded_mainloop_unlock(m_loop);
        makeSpare();
    }
    ~BareClient()
    {
        pa_threaded_mainloop_stop(m_loop);
        if (m_spare != nullptr)
            pa_stream_unref(m_spare);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_threaded_mainloop_free(m_loop);
    }
    BareClient(const BareClient &) = delete;
    BareClient &operator=(const BareClient &) = delete;

    bool ok() const { return m_ok && m_spare != nullptr; }

    // Returns once the clip is with the server; the stream is let go after
    // the tone and the next one made ahead (call makeSpare()).
    bool press(const std::vector<std::byte> &image, bool writeFirst)
    {
        WavImage wav = parseWavImage(image.data(), image.size());
        if (!wav.ok() || m_spare == nullptr)
            return false;
        std::vector<std::byte> wide;
        std::span<const std::byte> samples = wav.samples;
        if (wav.format.bitsPerSample == 8) {
            wide = widenTo16(samples);
            samples = wide;
        }
        pa_threaded_mainloop_lock(m_loop);
        auto uncork = [this] {
            if (pa_operation *op = pa_stream_cork(m_spare, 0, nullptr, nullptr))
                pa_operation_unref(op);
        };
        if (!writeFirst)
            uncork();
        bool ok = pa_stream_write(m_spare, samples.data(), samples.size(), nullptr, 0,
                                  PA_SEEK_RELATIVE) == 0;
        if (writeFirst)
            uncork();
        m_playing = m_spare;
        m_spare = nullptr;
        pa_threaded_mainloop_unlock(m_loop);
        return ok;
    }

    // Lets the last stream go and makes the next one, corked, waiting until
    // the server has it ready.
    void makeSpare()
    {
        pa_threaded_mainloop_lock(m_loop);
        if (m_playing != nullptr) {
            pa_stream_disconnect(m_playing);
            pa_stream_unref(m_playing);
            m_playing = nullptr;
        }
        pa_sample_spec format{PA_SAMPLE_S16LE, SinkRate, 1};
        m_spare = pa_stream_new(m_context, "Tone", &format, nullptr);
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.tlength = std::uint32_t(pa_usec_to_bytes(
            pa_usec_t(std::chrono::microseconds(PulseSoundOutput::BufferTime).count()), &format));
        attr.prebuf = std::uint32_t(pa_frame_size(&format));
        attr.minreq = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(-1);
        pa_stream_set_state_callback(m_spare, &BareClient::signalStream, m_loop);
        pa_stream_connect_playback(
            m_spare, nullptr, &attr,
            pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_START_CORKED), nullptr, nullptr);
        while (PA_STREAM_IS_GOOD(pa_stream_get_state(m_spare)) &&
               pa_stream_get_state(m_spare) != PA_STREAM_READY)
            pa_threaded_mainloop_wait(m_loop);
        if (pa_stream_get_state(m_spare) != PA_STREAM_READY) {
            pa_stream_unref(m_spare);
            m_spare = nullptr;
        }
        pa_threaded_mainloop_unlock(m_loop);
    }

private:
    static void signal(pa_context *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }
    static void signalStream(pa_stream *, void *loop)
    {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop *>(loop), 0);
    }

    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_spare = nullptr;
    pa_stream *m_playing = nullptr;
    bool m_ok = false;
};

// Call to first sample for the program and for the bare client in both
// orders, the three taking turns press by press so that a busy machine
// weighs on all alike; the monitor awake.
void benchFloor(const PulseServer &server, MonitorRecorder &recorder, int rounds)
{
    const auto five = dtmfImage('5');
    PulseSoundOutput program(server.address());
    program.warmUp();
    BareClient bare(server.address());
    if (!bare.ok()) {
        std::printf("floor: the bare client could not connect\n");
        return;
    }
    std::this_thread::sleep_for(milliseconds(300));
    const char *names[] = {"program: call -> first sample", "bare, write then uncork",
                           "bare, uncork then write"};
    std::vector<double> seen[3];
    for (int round = 0; round < rounds; ++round) {
        for (int who = 0; who < 3; ++who) {
            std::size_t from = recorder.sampleCount();
            auto call = Clock::now();
            bool ok = who == 0 ? program.playSync(five) : bare.press(five, who == 1);
            if (ok)
                if (auto at = recorder.waitForSound(from, milliseconds(2000)))
                    seen[who].push_back(Ms(recorder.arrivalTime(*at) - call).count());
            std::this_thread::sleep_for(milliseconds(150));
            if (who > 0)
                bare.makeSpare();
            std::this_thread::sleep_for(milliseconds(50));
        }
    }
    std::printf("\nthe floor, %d presses each, taking turns:\n", rounds);
    for (int who = 0; who < 3; ++who)
        printStats(names[who], seen[who]);
    // Against the faster of the two orders.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    double p = median(seen[0]);
    double b = std::min(median(seen[1]), median(seen[2]));
    if (p > 0 && b > 0)
        std::printf("%-44s %+7.2f ms (%.2fx)\n", "program against the faster bare order", p - b,
                    p / b);
}

// One press at a time with the sink asleep before each (a recorder that does
// not keep it awake): how soon the first sample comes out, and the tone's
// length against the clip's.
void benchAfterIdle(ServerKind kind, int rounds)
{
    TempDir dir;
    PulseServer server(dir.path(), kind, true);
    MonitorRecorder recorder(server, true, milliseconds(5));
    if (!server.start() || !recorder.start()) {
        std::printf("after idle: no server or no recorder\n");
        return;
    }
    PulseSoundOutput output(server.address());
    output.warmUp();
    const auto five = dtmfImage('5');
    std::vector<double> firstSeen;
    std::vector<double> lengths;
    for (int round = 0; round < rounds; ++round) {
        auto waited = Clock::now();
        std::this_thread::sleep_for(milliseconds(500));
        while (server.sinkState() != "SUSPENDED" && Clock::now() - waited < milliseconds(15000))
            std::this_thread::sleep_for(milliseconds(100));
        if (server.sinkState() != "SUSPENDED") {
            std::printf("after idle: the sink did not suspend\n");
            return;
        }
        std::size_t from = recorder.sampleCount();
        auto call = Clock::now();
        if (!output.playSync(five))
            continue;
        auto at = recorder.waitForSound(from, milliseconds(2000));
        if (!at)
            continue;
        firstSeen.push_back(Ms(recorder.arrivalTime(*at) - call).count());
        recorder.waitForSamples(recorder.sampleCount() + SinkRate / 5, milliseconds(2000));
        std::vector<std::uint8_t> all = recorder.samples();
        std::vector<std::uint8_t> tail(all.begin() + std::ptrdiff_t(*at), all.end());
        std::vector<Segment> segments = findSegments(tail);
        if (!segments.empty())
            lengths.push_back(double(segments.front().length()) * 1e3 / SinkRate);
    }
    std::printf("\nafter the sink slept (%d presses):\n", rounds);
    printStats("call -> first sample reaches the recorder", firstSeen);
    printStats("sounding length of the tone (clip 72.5)", lengths);
}

int benchOn(ServerKind kind, int presses)
{
    std::printf("=== %s ===\n", serverName(kind));
    TempDir dir;
    PulseServer server(dir.path(), kind);
    if (!server.start()) {
        std::fprintf(stderr, "no %s server could be started:\n%s\n", serverName(kind),
                     server.log().c_str());
        return 1;
    }
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    // 5 ms on both servers, as in earlier runs, so the figures compare.
    MonitorRecorder recorder(server, false, milliseconds(5));
    if (!recorder.start() || !recorder.waitForSamples(2 * SinkRate, milliseconds(10000))) {
        std::fprintf(stderr, "the monitor could not be recorded\n");
        return 1;
    }

    const auto five = dtmfImage('5');
    const double clipMs = 800.0 / SinkRate * 1e3;
    std::printf("clip: 800 samples at %d Hz = %.1f ms\n\n", SinkRate, clipMs);

    // Connection made at start-up, off the first press.
    auto warmStart = Clock::now();
    SoundOutput::current().warmUp();
    std::printf("%-44s %7.2f ms\n", "warmUp() call (returns at once)",
                Ms(Clock::now() - warmStart).count());

    // Presses with silence between them: nothing waits for the previous tone.
    std::vector<Press> spaced;
    for (int i = 0; i < 30; ++i) {
        spaced.push_back(press(five));
        std::this_thread::sleep_for(milliseconds(120));
    }
    // Back to back, as fast as the calls return.
    const std::string dialled = "555*#01234567890";
    std::vector<Press> burst;
    for (char c : dialled)
        burst.push_back(press(dtmfImage(c)));
    std::this_thread::sleep_for(milliseconds(300));
    recorder.waitForSamples(recorder.sampleCount() + SinkRate / 4, milliseconds(2000));

    const std::vector<std::uint8_t> recording = recorder.samples();
    std::vector<Segment> segments = findSegments(recording);
    std::size_t expected = spaced.size() + burst.size();
    std::printf("tones found on the monitor: %zu of %zu\n", segments.size(), expected);
    int failed = 0;
    for (const auto &p : spaced)
        failed += !p.ok;
    for (const auto &p : burst)
        failed += !p.ok;
    std::printf("calls that returned false: %d\n\n", failed);

    if (segments.size() == expected) {
        std::vector<Placement> placed;
        int partial = 0;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            char symbol = i < spaced.size() ? '5' : dialled[i - spaced.size()];
            auto placement = placeClipOn(kind, recording, segments[i], dtmfImage(symbol));
            if (!placement) {
                std::printf("tone %zu does not match its clip\n", i);
                return 1;
            }
            partial += !placement->wholeTail;
            placed.push_back(*placement);
        }
        std::printf("tones whose tail on the monitor is not the clip's (%s): %d\n\n",
                    kind == ServerKind::PipeWire ? "its length within 3 ms" : "exactly", partial);

        std::vector<double> firstSeen;
        std::vector<double> missing;
        std::vector<double> returned;
        for (std::size_t i = 0; i < spaced.size(); ++i) {
            Clock::time_point seen = recorder.arrivalTime(segments[i].begin);
            auto head = std::chrono::duration<double>(double(placed[i].missingHead) / SinkRate);
            firstSeen.push_back(Ms(seen - spaced[i].call).count());
            missing.push_back(Ms(head).count());
            returned.push_back(Ms(spaced[i].back - spaced[i].call).count());
        }
        printStats("call -> first sample reaches the recorder", firstSeen);
        printStats("  (head of the tone the monitor missed)", missing);
        printStats("call -> return (clip 72.6 ms)", returned);
        std::vector<double> overClip;
        for (double r : returned)
            overClip.push_back(r - clipMs);
        printStats("return beyond the clip", overClip);

        std::vector<double> pauses;
        std::vector<double> burstReturn;
        for (std::size_t i = spaced.size() + 1; i < segments.size(); ++i)
            pauses.push_back(double(placed[i].clipStart - (placed[i - 1].clipStart + 800)) * 1e3 /
                             SinkRate);
        for (const auto &p : burst)
            burstReturn.push_back(Ms(p.back - p.call).count());
        std::printf("\nback to back, \"%s\":\n", dialled.c_str());
        printStats("pause between tones on the monitor", pauses);
        printStats("call -> return (incl. the pause before)", burstReturn);
        double total = Ms(burst.back().back - burst.front().call).count();
        std::printf("%-44s %7.1f ms for %zu tones (%.1f ms per tone)\n", "whole sequence", total,
                    dialled.size(), total / double(dialled.size()));
    }

    // What warming up spares the first press: a press on an output that has
    // no connection yet, each on a new one, the monitor awake (after the
    // figures above, whose tones it would join).
    std::vector<double> coldSeen;
    for (int round = 0; round < 5; ++round) {
        PulseSoundOutput cold(server.address());
        std::size_t from = recorder.sampleCount();
        auto call = Clock::now();
        if (!cold.playSync(five))
            continue;
        if (auto at = recorder.waitForSound(from, milliseconds(2000)))
            coldSeen.push_back(Ms(recorder.arrivalTime(*at) - call).count());
        std::this_thread::sleep_for(milliseconds(200));
    }
    printStats("no warm-up: call -> first sample", coldSeen);

    benchFloor(server, recorder, 40);

    // The cost of a press: CPU here (both threads) and in the server, and
    // the memory left behind after many presses.
    // A recorder outside this process keeps the sink at the low latency the
    // measurements above ran at, without its reading counting here.
    // It starts before the first one stops: with no such client the sink
    // renders two seconds ahead, and a new sound would queue behind that.
    ChildProcess holder({"parec", "-s", server.address(), "--latency-msec=5", "-d", "vox.monitor",
                         "--format=u8", "--rate=11025", "--channels=1", "--raw"},
                        server.clientEnv());
    std::this_thread::sleep_for(milliseconds(300));
    recorder.stop();
    // The server's own cost of keeping the sink at that latency, to take
    // off its figure below.
    double idleStart = serverCpuMs(server);
    std::this_thread::sleep_for(milliseconds(3000));
    double idlePerMs = (serverCpuMs(server) - idleStart) / 3000;
    long rssBefore = residentKb();
    double cpuBefore = processCpuMs();
    double serverBefore = serverCpuMs(server);
    auto start = Clock::now();
    int failures = 0;
    for (int i = 0; i < presses; ++i)
        failures += sndPlaySoundA(five.data(), SND_MEMORY, five.size()) == 0;
    double wall = Ms(Clock::now() - start).count();
    double cpu = processCpuMs() - cpuBefore;
    double serverCpu = serverCpuMs(server) - serverBefore;
    long rssAfter = residentKb();
    std::printf("\n%d presses: %.1f s, %d failed\n", presses, wall / 1e3, failures);
    std::printf("%-44s %7.3f ms per press\n", "CPU in this process", cpu / presses);
    std::printf("%-44s %7.3f ms per press above its idle cost, %.3f with it\n",
                "CPU in the server (10 ms ticks: rough)", (serverCpu - idlePerMs * wall) / presses,
                serverCpu / presses);
    std::printf("%-44s %ld kB before, %ld kB after (%+ld kB)\n\n", "resident memory", rssBefore,
                rssAfter, rssAfter - rssBefore);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    int presses = argc > 1 ? std::atoi(argv[1]) : 1000;
    std::vector<ServerKind> kinds{ServerKind::PulseAudio, ServerKind::PipeWire};
    if (argc > 2)
        kinds = {std::string(argv[2]) == "pipewire" ? ServerKind::PipeWire
                                                    : ServerKind::PulseAudio};
    int result = 0;
    for (ServerKind kind : kinds) {
        result |= benchOn(kind, presses);
        benchAfterIdle(kind, 5);
        std::printf("\n");
    }
    return result;
}
