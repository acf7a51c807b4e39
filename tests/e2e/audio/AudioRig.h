#pragma once

// A private sound server with a null sink (PulseAudio itself, or PipeWire
// with its PulseAudio server), a recorder on its monitor and DTMF tone
// images: what the end-to-end sound tests and the sound benchmark need. Every process started here
// dies with its owner object, and with the test process itself if that one dies first.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace audiorig {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline constexpr int SinkRate = 11025;

// A child process in its own process group, killed and reaped when this
// object goes.
class ChildProcess {
public:
    // stdoutFd/stderrFd: descriptors to hand to the child, or -1 for
    // /dev/null. extraEnv entries are "NAME=value".
    ChildProcess(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv,
                 int stdoutFd = -1, int stderrFd = -1);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return m_pid; }
    bool started() const { return m_pid > 0; }
    void signal(int sig);
    // True when the child has exited within the timeout; its wait status in
    // *status.
    bool waitExit(milliseconds timeout, int *status = nullptr);
    void kill();

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};

// Runs a program to its end with a deadline; its standard output, or nothing
// when it failed or ran over.
std::optional<std::string> runProgram(const std::vector<std::string> &argv,
                                      const std::vector<std::string> &extraEnv,
                                      milliseconds timeout = milliseconds(10000));

// A private folder that is removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// Which server speaks the PulseAudio protocol to the program.
enum class ServerKind { PulseAudio, PipeWire };
// VOX_AUDIO_SERVER: "pipewire", or "pulseaudio" (the default).
ServerKind serverKindFromEnvironment();
const char *serverName(ServerKind kind);

// A sound server with a null sink "vox" (8-bit mono, 11025 Hz) as the
// default, on a socket in a private folder: pulseaudio, or pipewire with
// wireplumber and pipewire-pulse on a session bus of their own.
// idleSuspend: the sink suspends after about a second with no stream
// (PulseAudio's module-suspend-on-idle; PipeWire's session manager always
// suspends an idle sink, after about five seconds).
class PulseServer {
public:
    explicit PulseServer(const std::string &folder, ServerKind kind = serverKindFromEnvironment(),
                         bool idleSuspend = false);
    ~PulseServer();
    PulseServer(const PulseServer &) = delete;
    PulseServer &operator=(const PulseServer &) = delete;

    // Starts the server and waits until its sink can be reached, up to the
    // deadline. Also used to start it again after kill().
    bool start(milliseconds deadline = milliseconds(10000));
    void kill();
    void pause();
    void resume();
    bool running() const { return !m_processes.empty(); }
    ServerKind kind() const { return m_kind; }
    std::string address() const;
    std::vector<std::string> clientEnv() const;
    std::string log() const;
    // The processes that carry the sound (not the bus), for their CPU time.
    std::vector<pid_t> soundPids() const;
    // The sink's state as the server lists it: "RUNNING", "IDLE", "SUSPENDED".
    std::string sinkState() const;

private:
    bool startPulseAudio(Clock::time_point until);
    bool startPipeWire(Clock::time_point until);
    bool launch(const std::string &name, const std::vector<std::string> &argv);
    bool sinkListed() const;

    std::string m_folder;
    ServerKind m_kind;
    bool m_idleSuspend;
    std::vector<std::string> m_env;
    // In start order; the first is the bus on PipeWire.
    std::vector<std::unique_ptr<ChildProcess>> m_processes;
    bool m_hasBus = false;
};

// Records the sink's monitor through parec, keeping every sample with the
// time it came in, in a thread of its own.
// passive: the recorder does not keep the sink awake, so the sink suspends
// when nothing plays: parec with node.passive on PipeWire; on PulseAudio,
// where parec cannot ask it, a libpulse stream of this process.
//
// latency: how soon samples come in. PulseAudio renders two seconds ahead
// until a client asks for little, so it is asked 5 ms. PipeWire runs its
// whole graph at the shortest period any client asks: 5 ms there would run
// the player at a period the program does not ask for, and a busy machine
// then drops one period of a tone now and then (seen as a tone split in
// two); it is asked what the program asks (PulseSoundOutput::BufferTime).
milliseconds recorderLatency(ServerKind kind);

class MonitorRecorder {
public:
    explicit MonitorRecorder(const PulseServer &server, bool passive = false,
                             std::optional<milliseconds> latency = std::nullopt);
    ~MonitorRecorder();
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    bool start();
    // Waits until at least `count` samples have come in.
    bool waitForSamples(std::size_t count, milliseconds deadline);
    // Waits for a sample that is not silence from index `from` on; its index.
    std::optional<std::size_t> waitForSound(std::size_t from, milliseconds deadline);
    std::size_t sampleCount() const;
    void stop();
    std::vector<std::uint8_t> samples() const;
    // When sample `index` reached this process: an upper bound for when the
    // sink played it (it includes the monitor's own delivery delay).
    Clock::time_point arrivalTime(std::size_t index) const;

private:
    void readLoop(int fd);
    void append(const std::uint8_t *data, std::size_t size);
    bool startPassive();
    void stopPassive();

    const PulseServer &m_server;
    bool m_passive;
    milliseconds m_latency;
    struct PassiveStream;
    std::unique_ptr<PassiveStream> m_stream;
    std::unique_ptr<ChildProcess> m_process;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_grew;
    std::vector<std::uint8_t> m_samples;
    // For each read: the sample count after it, and when it came in.
    std::vector<std::pair<std::size_t, Clock::time_point>> m_arrivals;
    bool m_ended = false;
};

// A stretch of sound between silences, in samples: [begin, end).
struct Segment {
    std::size_t begin;
    std::size_t end;
    std::size_t length() const { return end - begin; }
};

// The sounding stretches of an 8-bit recording; gaps shorter than
// `bridge` samples do not split a stretch (a tone crosses its zero line).
std::vector<Segment> findSegments(const std::vector<std::uint8_t> &samples, std::size_t bridge = 16,
                                  int threshold = 2);

// One line per stretch: where it begins and ends and the gap before it, in
// ms, and its peak distance from the zero line; for a failure's message.
std::string describeSegments(const std::vector<std::uint8_t> &samples,
                             const std::vector<Segment> &segments);

// Keeps a recording that a test found wrong, as raw 8-bit samples at 11025
// Hz in `folder`; returns the file's path, or an empty string on failure.
std::string keepRecording(const std::vector<std::uint8_t> &samples, const std::string &folder,
                          const std::string &name);

// Where a recorded stretch sits within the clip that made it. The monitor
// may miss the first milliseconds of a sound (the sink rewinds to start it
// at once, over silence it has already delivered); what it has must be the
// clip's samples from `missingHead` on, exactly and to the clip's end.
struct Placement {
    std::size_t clipStart;   // recording index of the clip's first sample
    std::size_t missingHead; // clip samples the monitor lacks
    bool wholeTail;          // every later sample is there, exactly
};
std::optional<Placement> placeClip(const std::vector<std::uint8_t> &recording,
                                   const Segment &segment, const std::vector<std::byte> &image);

// The same where the server resamples (PipeWire's graph runs at its own
// rate): no sample is exact, so the stretch is placed by where the clip's own
// sound begins, and is whole when its length is the clip's within `slack`
// samples.
std::optional<Placement> placeResampledClip(const Segment &segment,
                                            const std::vector<std::byte> &image, std::size_t slack);
// placeClip on PulseAudio, placeResampledClip within 3 ms on PipeWire.
std::optional<Placement> placeClipOn(ServerKind kind, const std::vector<std::uint8_t> &recording,
                                     const Segment &segment, const std::vector<std::byte> &image);

// An 844-byte WAV image, 8-bit unsigned mono at 11025 Hz, 800 samples of
// 128 + 10 sin(2 pi fLow n / 11025) + 9 sin(2 pi fHigh n / 11025).
std::vector<std::byte> toneImage(double fLow, double fHigh, std::size_t samples = 800);
// The same for a keypad symbol at its nominal DTMF frequencies.
std::vector<std::byte> dtmfImage(char symbol, std::size_t samples = 800);

// Decodes DTMF digits from 8-bit unsigned samples at 11025 Hz with
// multimon-ng (through sox); nullopt when either program fails.
std::optional<std::string> decodeWithMultimon(const std::vector<std::uint8_t> &samples,
                                              const std::string &folder);

} // namespace audiorig
