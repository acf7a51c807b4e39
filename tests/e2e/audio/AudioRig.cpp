/*
 * Runs a private sound server as child processes, records what its null sink "vox" plays, and
 * finds and identifies the tones in the recording. PulseServer starts either PulseAudio or a
 * PipeWire stack inside a given folder and waits until the sink is there; MonitorRecorder then
 * collects the sink's monitor as unsigned 8-bit mono samples, in which 128 is silence. A reader
 * thread or a libpulse loop thread adds the samples under a mutex while the test waits on a
 * condition variable. The samples then go to findSegments, whose stretches placeClipOn compares
 * with the clip played, or to an outside DTMF decoder. The server has to be started before a
 * recorder.
 */
#include "tests/e2e/audio/AudioRig.h"
#include "platform/LittleEndian.h"
#include "platform/PulseSoundOutput.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <span>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char **environ;

namespace audiorig {

namespace {

constexpr double Pi = 3.14159265358979323846;

void sleepBriefly()
{
    std::this_thread::sleep_for(milliseconds(5));
}

// Entries in extra replace inherited ones of the same name; with both present, a lookup could find
// the inherited one first. The comparison includes the equals sign, so HOME=/x replaces HOME=/root
// but leaves HOMEPAGE=1 alone.
std::vector<std::string> mergedEnvironment(const std::vector<std::string> &extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        bool overridden = std::any_of(extra.begin(), extra.end(), [&](const std::string &x) {
            return x.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!overridden)
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// The result points into the strings, which must stay alive and unchanged until execve has used
// it. execve finds the end of the list by the null pointer.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> result;
    for (std::string &s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

void putTag(std::vector<std::byte> &out, const char *tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(std::byte(tag[i]));
}

bool writeFile(const std::string &path, const void *data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char *>(data), std::streamsize(size));
    return bool(out);
}

} // namespace

// Starts argv in a process group of its own. An output descriptor below zero sends that stream to
// /dev/null. The constructor does not learn whether execve worked: a program that cannot be run
// shows up as a child that exits with 127.
ChildProcess::ChildProcess(const std::vector<std::string> &argv,
                           const std::vector<std::string> &extraEnv, int stdoutFd, int stderrFd)
{
    // Everything the child needs is prepared before fork: after it, only
    // async-signal-safe calls.
    std::vector<std::string> args = argv;
    std::vector<std::string> env = mergedEnvironment(extraEnv);
    std::vector<char *> argp = pointers(args);
    std::vector<char *> envp = pointers(env);
    std::string program = argv.at(0);
    // execve does not search PATH, so the places to try are worked out here, while allocating
    // memory is still allowed.
    std::vector<std::string> candidates;
    if (program.find('/') != std::string::npos) {
        candidates.push_back(program);
    } else {
        std::stringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
        for (std::string dir; std::getline(path, dir, ':');)
            candidates.push_back(dir + "/" + program);
    }
    // Close-on-exec keeps this descriptor out of the program. The copies dup2 makes on 0, 1 and 2
    // do not carry the flag, so they stay open.
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        // signal() and kill() address the whole group, so helpers the program starts are reached
        // as well.
        setpgid(0, 0);
        // Die with the test, even when it is killed outright.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the death signal would never come; a
        // changed parent pid shows that case.
        if (getppid() != parent)
            _exit(127);
        dup2(devNull, 0);
        dup2(stdoutFd >= 0 ? stdoutFd : devNull, 1);
        dup2(stderrFd >= 0 ? stderrFd : devNull, 2);
        // A blocked signal stays blocked across fork and execve, so the child starts with an empty
        // mask whatever the calling thread had blocked.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // execve returns only when it fails, so the loop moves on to the next folder, and reaching
        // its end means that no candidate could be run.
        for (const std::string &candidate : candidates)
            execve(candidate.c_str(), argp.data(), envp.data());
        _exit(127);
    }
    // Done on both sides of the fork: whichever process runs first, the group exists before the
    // parent sends a signal to it.
    if (m_pid > 0)
        setpgid(m_pid, m_pid);
    if (devNull >= 0)
        close(devNull);
}

ChildProcess::~ChildProcess()
{
    kill();
}

// Does nothing once the child has been reaped, since its pid may by then belong to another
// process.
void ChildProcess::signal(int sig)
{
    if (m_pid > 0 && !m_reaped)
        ::kill(-m_pid, sig);
}

// Polls until the child has exited or the time is up; a timeout of zero looks once. True also
// comes back for a child that was never started or was reaped earlier, and then status is left
// untouched.
bool ChildProcess::waitExit(milliseconds timeout, int *status)
{
    if (m_pid <= 0)
        return true;
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (m_reaped)
            return true;
        int st = 0;
        pid_t r = waitpid(m_pid, &st, WNOHANG);
        // ECHILD means there is no such child left to wait for, so it counts as gone instead of
        // being polled until the deadline.
        if (r == m_pid || (r < 0 && errno == ECHILD)) {
            m_reaped = true;
            if (status)
                *status = st;
            return true;
        }
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(milliseconds(2));
    }
}

// SIGKILL goes to the group and then to the child itself, which covers a group that could not be
// set up. It also ends a stopped process. The wait afterwards reaps the child, so no zombie stays.
void ChildProcess::kill()
{
    if (m_pid <= 0 || m_reaped)
        return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    waitExit(milliseconds(5000));
}

// Returns what the program wrote to its standard output, or nothing if it failed, exited with a
// code other than 0 or ran out of time. One deadline covers both the reading and the exit. A child
// still running on return is killed by its destructor.
std::optional<std::string> runProgram(const std::vector<std::string> &argv,
                                      const std::vector<std::string> &extraEnv,
                                      milliseconds timeout)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    ChildProcess child(argv, extraEnv, fds[1], -1);
    // The parent's copy of the write end has to go, or read would never report the end of the
    // output after the child exits.
    close(fds[1]);
    std::string output;
    auto deadline = Clock::now() + timeout;
    for (;;) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        // A timeout or an interrupted poll goes back to the deadline check, which decides whether
        // to carry on.
        if (poll(&p, 1, int(left)) <= 0)
            continue;
        char buffer[4096];
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, std::size_t(n));
    }
    close(fds[0]);
    int status = 0;
    // Clamped to zero, so a spent deadline still leaves one look at whether the child has exited.
    auto left = std::max<milliseconds>(
        milliseconds(0), std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    if (!child.waitExit(left, &status) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return output;
}

TempDir::TempDir()
{
    // mkdtemp writes the chosen name over the X characters in place. If it fails, m_path stays
    // empty and the destructor removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "vox-audio-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
}

TempDir::~TempDir()
{
    // The overload with an error code does not throw for a file it cannot remove, which matters in
    // a destructor.
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

// An unset variable, or a value other than "pipewire", selects PulseAudio.
ServerKind serverKindFromEnvironment()
{
    const char *name = std::getenv("VOX_AUDIO_SERVER");
    return name != nullptr && std::string(name) == "pipewire" ? ServerKind::PipeWire
                                                              : ServerKind::PulseAudio;
}

const char *serverName(ServerKind kind)
{
    return kind == ServerKind::PipeWire ? "pipewire" : "pulseaudio";
}

// Prepares the folders and the environment; start() launches the processes. Home and runtime
// folders lie inside the given folder, which keeps the servers apart from the user's own settings
// and sockets.
PulseServer::PulseServer(const std::string &folder, ServerKind kind, bool idleSuspend)
    : m_folder(folder), m_kind(kind), m_idleSuspend(idleSuspend)
{
    for (const char *sub : {"/home", "/run"})
        mkdir((m_folder + sub).c_str(), 0700);
    m_env = {"HOME=" + m_folder + "/home", "XDG_RUNTIME_DIR=" + m_folder + "/run"};
    if (m_kind == ServerKind::PipeWire) {
        // A bus of their own, named outright: with none named, a client
        // could start one through the display, or find the user's.
        m_env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + m_folder + "/run/bus");
        // The sound servers run with no display.
        m_env.push_back("DISPLAY=");
        m_env.push_back("WAYLAND_DISPLAY=");
    }
}

PulseServer::~PulseServer()
{
    kill();
}

// The PipeWire path follows from XDG_RUNTIME_DIR, where its PulseAudio server puts pulse/native.
// The other path is the one startPulseAudio hands to the protocol module, so the two must change
// together.
std::string PulseServer::address() const
{
    return m_kind == ServerKind::PipeWire ? "unix:" + m_folder + "/run/pulse/native"
                                          : "unix:" + m_folder + "/pulse.sock";
}

std::vector<std::string> PulseServer::clientEnv() const
{
    std::vector<std::string> env = m_env;
    env.push_back("PULSE_SERVER=" + address());
    return env;
}

// Appends to a log named after the process, so the output from before a restart is kept. The child
// has its own copies of the descriptor, and the parent closes its one at once. A program that is
// not installed still counts as launched here; the callers notice its early exit while they wait.
bool PulseServer::launch(const std::string &name, const std::vector<std::string> &argv)
{
    int log = open((m_folder + "/" + name + ".log").c_str(),
                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    auto process = std::make_unique<ChildProcess>(argv, m_env, log, log);
    if (log >= 0)
        close(log);
    if (!process->started())
        return false;
    m_processes.push_back(std::move(process));
    return true;
}

bool PulseServer::sinkListed() const
{
    auto listing = runProgram({"pactl", "-s", address(), "list", "short", "sinks"}, clientEnv(),
                              milliseconds(2000));
    return listing && listing->find("vox") != std::string::npos;
}

// The state is the last of the tab-separated fields: a line ending in a tab and "IDLE" gives
// "IDLE". Tabs on both sides of the name keep other sinks whose names contain vox from matching.
// An unanswered query or an absent sink gives an empty string.
std::string PulseServer::sinkState() const
{
    auto listing = runProgram({"pactl", "-s", address(), "list", "short", "sinks"}, clientEnv(),
                              milliseconds(2000));
    std::istringstream lines(listing.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("\tvox\t") == std::string::npos)
            continue;
        return line.substr(line.rfind('\t') + 1);
    }
    return {};
}

// Safe to call again after kill(): the address stays the same, so a client can find the new server
// where the old one was. The deadline becomes one point in time that the startup steps share, and
// a failed start leaves no process running.
bool PulseServer::start(milliseconds deadline)
{
    kill();
    auto until = Clock::now() + deadline;
    bool ok = m_kind == ServerKind::PipeWire ? startPipeWire(until) : startPulseAudio(until);
    if (!ok)
        kill();
    return ok;
}

bool PulseServer::startPulseAudio(Clock::time_point until)
{
    std::string socket = m_folder + "/pulse.sock";
    // A killed server leaves its socket file behind, and the new one has to bind the same path.
    unlink(socket.c_str());
    // With -n the default startup script is skipped, so the modules named here are what gets
    // loaded. The idle time of -1 keeps the server up with no client connected. The sink has the
    // recorder's own format, so the samples need no conversion and placeClip can compare them
    // exactly.
    std::vector<std::string> argv{"pulseaudio",
                                  "-n",
                                  "--daemonize=no",
                                  "--use-pid-file=no",
                                  "--exit-idle-time=-1",
                                  "--disable-shm=yes",
                                  "--log-target=stderr",
                                  "-L",
                                  "module-native-protocol-unix socket=" + socket +
                                      " auth-anonymous=1",
                                  "-L",
                                  "module-null-sink sink_name=vox format=u8 rate=11025 channels=1"};
    if (m_idleSuspend)
        argv.insert(argv.end(), {"-L", "module-suspend-on-idle timeout=1"});
    if (!launch("pulse", argv))
        return false;
    // Ready when the socket takes connections and the sink is listed.
    while (Clock::now() < until) {
        // A server that has already exited will not become ready, so the rest of the deadline is
        // not spent on it.
        if (m_processes.back()->waitExit(milliseconds(0)))
            return false;
        if (access(socket.c_str(), F_OK) == 0 && sinkListed())
            return true;
        sleepBriefly();
    }
    return false;
}

// Brings the parts up in order of need: the bus, PipeWire, then its session manager and PulseAudio
// server. The socket files show when the next step can go ahead.
bool PulseServer::startPipeWire(Clock::time_point until)
{
    const std::string run = m_folder + "/run";
    // waitFor takes a file's existence as a sign of readiness, so files left by an earlier run
    // would let the next step start too soon.
    for (const char *stale : {"/bus", "/pipewire-0", "/pipewire-0.lock", "/pulse/native"})
        unlink((run + stale).c_str());
    auto waitFor = [&](const std::string &path) {
        while (Clock::now() < until) {
            if (access(path.c_str(), F_OK) == 0)
                return true;
            for (const auto &process : m_processes)
                if (process->waitExit(milliseconds(0)))
                    return false;
            sleepBriefly();
        }
        return false;
    };
    const std::string busConfig = m_folder + "/bus.conf";
    const std::string config =
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
        "<busconfig><type>session</type><listen>unix:path=" +
        run +
        "/bus</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
        "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    if (!writeFile(busConfig, config.data(), config.size()))
        return false;
    if (!launch("dbus", {"dbus-daemon", "--config-file=" + busConfig, "--nofork", "--nopidfile"}) ||
        !waitFor(run + "/bus"))
        return false;
    // From here on the bus is known to be process 0, which pause() and soundPids() skip.
    m_hasBus = true;
    if (!launch("pipewire", {"pipewire"}) || !waitFor(run + "/pipewire-0") ||
        !launch("wireplumber", {"wireplumber"}) || !launch("pipewire-pulse", {"pipewire-pulse"}) ||
        !waitFor(run + "/pulse/native"))
        return false;
    // The sink is made through the PulseAudio server, as a user would.
    while (Clock::now() < until) {
        // The socket file alone does not show that requests are answered, so the server is queried
        // until one succeeds.
        if (runProgram({"pactl", "-s", address(), "info"}, clientEnv(), milliseconds(2000)))
            break;
        sleepBriefly();
    }
    if (!runProgram({"pactl", "-s", address(), "load-module", "module-null-sink", "sink_name=vox",
                     "format=u8", "rate=11025", "channels=1"},
                    clientEnv()))
        return false;
    while (Clock::now() < until) {
        // Clients that name no sink play to the default one, so the server is not ready for a test
        // until vox has been made the default.
        if (sinkListed() && runProgram({"pactl", "-s", address(), "set-default-sink", "vox"},
                                       clientEnv(), milliseconds(2000)))
            return true;
        sleepBriefly();
    }
    return false;
}

void PulseServer::kill()
{
    // Newest first: the bus goes last.
    while (!m_processes.empty()) {
        m_processes.back()->signal(SIGCONT);
        m_processes.back()->kill();
        m_processes.pop_back();
    }
    m_hasBus = false;
}

// Unlike kill(), this leaves the sockets open: clients keep their connections but get no answers.
// The bus keeps running, as it is not a sound server.
void PulseServer::pause()
{
    for (std::size_t i = m_hasBus ? 1 : 0; i < m_processes.size(); ++i)
        m_processes[i]->signal(SIGSTOP);
}

// Includes the bus, for which SIGCONT changes nothing while it runs.
void PulseServer::resume()
{
    for (const auto &process : m_processes)
        process->signal(SIGCONT);
}

std::vector<pid_t> PulseServer::soundPids() const
{
    std::vector<pid_t> pids;
    for (std::size_t i = m_hasBus ? 1 : 0; i < m_processes.size(); ++i)
        pids.push_back(m_processes[i]->pid());
    return pids;
}

// The names must be those given to launch(). Files that do not exist are skipped, so the list
// serves both kinds of server.
std::string PulseServer::log() const
{
    std::stringstream text;
    for (const char *name : {"pulse", "dbus", "pipewire", "wireplumber", "pipewire-pulse"}) {
        std::ifstream in(m_folder + "/" + name + ".log");
        if (in)
            text << "--- " << name << "\n" << in.rdbuf();
    }
    return text.str();
}

// A monitor stream made directly with libpulse, for recording without keeping the sink awake. Its
// callbacks run on the loop's thread and reach the recorder through owner. ready is atomic because
// that thread sets it while startPassive polls it from another.
struct MonitorRecorder::PassiveStream {
    MonitorRecorder *owner = nullptr;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    std::atomic<bool> ready{false};

    static void onContext(pa_context *c, void *userdata)
    {
        auto *self = static_cast<PassiveStream *>(userdata);
        // The callback comes at every change of the context's state. The stream is made once, when
        // the connection is ready.
        if (pa_context_get_state(c) != PA_CONTEXT_READY || self->stream != nullptr)
            return;
        const pa_sample_spec format{PA_SAMPLE_U8, SinkRate, 1};
        self->stream = pa_stream_new(c, "monitor", &format, nullptr);
        if (self->stream == nullptr)
            return;
        pa_stream_set_state_callback(self->stream, &PassiveStream::onState, self);
        pa_stream_set_read_callback(self->stream, &PassiveStream::onRead, self);
        // Sizes are in bytes, which here equal samples. At 11025 samples a second and a latency of
        // 5 ms, fragsize is 55. The value -1 leaves the maximum to the server.
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(SinkRate * self->owner->m_latency.count() / 1000);
        // The first flag lets the sink suspend although this stream is connected to its monitor.
        // The second has the server fit the source's latency to fragsize.
        pa_stream_connect_record(
            self->stream, "vox.monitor", &attr,
            pa_stream_flags_t(PA_STREAM_DONT_INHIBIT_AUTO_SUSPEND | PA_STREAM_ADJUST_LATENCY));
    }
    static void onState(pa_stream *s, void *userdata)
    {
        if (pa_stream_get_state(s) == PA_STREAM_READY)
            static_cast<PassiveStream *>(userdata)->ready = true;
    }
    static void onRead(pa_stream *s, std::size_t, void *userdata)
    {
        auto *self = static_cast<PassiveStream *>(userdata);
        const void *data = nullptr;
        std::size_t size = 0;
        // A size of 0 means the buffer is empty, and then there is nothing to drop. A hole has a
        // size but no data, and must be dropped like a real fragment.
        while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &size) == 0 && size > 0) {
            // A hole (no data) is left out, as parec leaves it out.
            if (data != nullptr)
                self->owner->append(static_cast<const std::uint8_t *>(data), size);
            // Until a fragment is dropped, peek hands out the same one again.
            pa_stream_drop(s);
        }
    }
};

// On PipeWire the recorder asks for the output's own buffer time, so that by default it does not
// demand a shorter latency than the sound output does.
milliseconds recorderLatency(ServerKind kind)
{
    return kind == ServerKind::PipeWire ? PulseSoundOutput::BufferTime : milliseconds(5);
}

MonitorRecorder::MonitorRecorder(const PulseServer &server, bool passive,
                                 std::optional<milliseconds> latency)
    : m_server(server), m_passive(passive),
      m_latency(latency.value_or(recorderLatency(server.kind())))
{
}

MonitorRecorder::~MonitorRecorder()
{
    stop();
}

// Records through parec, except for a passive recorder on PulseAudio, which uses PassiveStream.
// With parec, true means that the process was started; samples arrive later, so callers follow up
// with waitForSamples. PipeWire gets its passive behaviour from a node property instead.
bool MonitorRecorder::start()
{
    const bool pipeWire = m_server.kind() == ServerKind::PipeWire;
    if (m_passive && !pipeWire)
        return startPassive();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    std::vector<std::string> argv{"parec",
                                  "-s",
                                  m_server.address(),
                                  "--latency-msec=" + std::to_string(m_latency.count()),
                                  "-d",
                                  "vox.monitor",
                                  "--format=u8",
                                  "--rate=11025",
                                  "--channels=1",
                                  "--raw"};
    if (m_passive)
        argv.push_back("--property=node.passive=true");
    m_process = std::make_unique<ChildProcess>(argv, m_server.clientEnv(), fds[1], -1);
    // With this copy closed, readLoop sees the end of the pipe when parec exits.
    close(fds[1]);
    if (!m_process->started()) {
        close(fds[0]);
        return false;
    }
    // readLoop takes over the read end and closes it.
    m_reader = std::thread(&MonitorRecorder::readLoop, this, fds[0]);
    return true;
}

// A failure part of the way leaves m_stream as it stands; stopPassive copes with a missing loop,
// context or stream.
bool MonitorRecorder::startPassive()
{
    m_stream = std::make_unique<PassiveStream>();
    m_stream->owner = this;
    m_stream->loop = pa_threaded_mainloop_new();
    if (m_stream->loop == nullptr || pa_threaded_mainloop_start(m_stream->loop) < 0)
        return false;
    {
        // The loop's thread is already running, so the context may be touched only under the
        // loop's lock. The state callback is set before connecting so that no change is missed,
        // and the flag stops libpulse from starting a server of its own.
        pa_threaded_mainloop_lock(m_stream->loop);
        m_stream->context =
            pa_context_new(pa_threaded_mainloop_get_api(m_stream->loop), "passive recorder");
        if (m_stream->context != nullptr) {
            pa_context_set_state_callback(m_stream->context, &PassiveStream::onContext,
                                          m_stream.get());
            pa_context_connect(m_stream->context, m_server.address().c_str(),
                               PA_CONTEXT_NOAUTOSPAWN, nullptr);
        }
        pa_threaded_mainloop_unlock(m_stream->loop);
    }
    // The wait is made without the loop's lock, since the callbacks that set ready need the loop
    // to run.
    auto until = Clock::now() + milliseconds(5000);
    while (!m_stream->ready && Clock::now() < until)
        sleepBriefly();
    return m_stream->ready;
}

// Callbacks are cleared before disconnecting, so none runs during the teardown. The loop is
// stopped after unlocking, because stopping waits for its thread, which may need the lock.
// m_stream goes last, as the callbacks were given its address.
void MonitorRecorder::stopPassive()
{
    if (!m_stream || m_stream->loop == nullptr) {
        m_stream.reset();
        return;
    }
    pa_threaded_mainloop_lock(m_stream->loop);
    if (m_stream->stream != nullptr) {
        pa_stream_set_read_callback(m_stream->stream, nullptr, nullptr);
        pa_stream_set_state_callback(m_stream->stream, nullptr, nullptr);
        pa_stream_disconnect(m_stream->stream);
        pa_stream_unref(m_stream->stream);
    }
    if (m_stream->context != nullptr) {
        pa_context_set_state_callback(m_stream->context, nullptr, nullptr);
        pa_context_disconnect(m_stream->context);
        pa_context_unref(m_stream->context);
    }
    pa_threaded_mainloop_unlock(m_stream->loop);
    pa_threaded_mainloop_stop(m_stream->loop);
    pa_threaded_mainloop_free(m_stream->loop);
    m_stream.reset();
}

// Runs on the reader or loop thread. The time is taken before locking, so waiting for the mutex
// does not make a chunk look late. m_arrivals pairs the sample total after a chunk with its
// arrival, which keeps the totals in rising order for arrivalTime.
void MonitorRecorder::append(const std::uint8_t *data, std::size_t size)
{
    Clock::time_point now = Clock::now();
    {
        std::lock_guard lock(m_mutex);
        m_samples.insert(m_samples.end(), data, data + size);
        m_arrivals.emplace_back(m_samples.size(), now);
    }
    m_grew.notify_all();
}

void MonitorRecorder::readLoop(int fd)
{
    std::uint8_t buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        append(buffer, std::size_t(n));
    }
    close(fd);
    {
        // Marks the end of the recording, so that waiting callers return at once instead of
        // sitting out their deadlines.
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_grew.notify_all();
}

// count is a total since the recording began, not a number of further samples. If the recording
// ends early the wait ends too, and the result still says whether the total was reached.
bool MonitorRecorder::waitForSamples(std::size_t count, milliseconds deadline)
{
    std::unique_lock lock(m_mutex);
    return m_grew.wait_for(lock, deadline, [&] { return m_samples.size() >= count || m_ended; }) &&
           m_samples.size() >= count;
}

// Gives the index of the first sample at or after from that lies more than 2 away from 128: 126 to
// 130 are quiet, 125 and 131 are sound. Nothing comes back if the deadline passes or the recording
// ends first.
std::optional<std::size_t> MonitorRecorder::waitForSound(std::size_t from, milliseconds deadline)
{
    std::unique_lock lock(m_mutex);
    std::optional<std::size_t> found;
    // Kept outside the predicate, so a wakeup looks only at samples that came in since the last
    // one.
    std::size_t checked = from;
    m_grew.wait_for(lock, deadline, [&] {
        for (; checked < m_samples.size(); ++checked) {
            if (std::abs(int(m_samples[checked]) - 128) > 2) {
                found = checked;
                return true;
            }
        }
        return m_ended;
    });
    return found;
}

std::size_t MonitorRecorder::sampleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_samples.size();
}

// The process has to end before the join: the reader leaves its loop when the pipe's write end
// closes. SIGCONT comes first because a stopped parec could not act on SIGINT. Calling this again
// finds nothing left to do, so the destructor may follow an explicit stop.
void MonitorRecorder::stop()
{
    stopPassive();
    if (m_process) {
        m_process->signal(SIGCONT);
        m_process->signal(SIGINT);
        if (!m_process->waitExit(milliseconds(1000)))
            m_process->kill();
        m_process.reset();
    }
    if (m_reader.joinable())
        m_reader.join();
}

// Returns a copy, since the reader may move the buffer as it grows.
std::vector<std::uint8_t> MonitorRecorder::samples() const
{
    std::lock_guard lock(m_mutex);
    return m_samples;
}

// Finds the first chunk whose running total exceeds index. With chunks of 100 and 50 samples the
// totals are 100 and 150: index 99 belongs to the first chunk, 100 to the second, and 150 has not
// arrived, which gives the largest time point.
Clock::time_point MonitorRecorder::arrivalTime(std::size_t index) const
{
    std::lock_guard lock(m_mutex);
    auto at =
        std::upper_bound(m_arrivals.begin(), m_arrivals.end(), index,
                         [](std::size_t i, const std::pair<std::size_t, Clock::time_point> &a) {
                             return i < a.first;
                         });
    return at == m_arrivals.end() ? Clock::time_point::max() : at->second;
}

// Splits a recording into stretches of sound, with end one past the last loud sample. A tone keeps
// crossing 128, so quiet runs of up to bridge samples are taken as part of it. With a bridge of 3,
// loud samples at 10 and 14 form one segment, 10 to 15; at 10 and 15 they form two.
std::vector<Segment> findSegments(const std::vector<std::uint8_t> &samples, std::size_t bridge,
                                  int threshold)
{
    std::vector<Segment> segments;
    std::optional<Segment> open;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(int(samples[i]) - 128) <= threshold)
            continue;
        if (open && i - open->end <= bridge) {
            open->end = i + 1;
        } else {
            if (open)
                segments.push_back(*open);
            open = Segment{i, i + 1};
        }
    }
    // Sound that lasts to the end of the recording has no gap after it to close its segment.
    if (open)
        segments.push_back(*open);
    return segments;
}

// Writes one line per segment, in milliseconds, with its peak distance from 128 and the gap to the
// one before, if there is one.
std::string describeSegments(const std::vector<std::uint8_t> &samples,
                             const std::vector<Segment> &segments)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    auto ms = [](std::size_t n) { return double(n) * 1e3 / SinkRate; };
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const Segment &s = segments[i];
        int peak = 0;
        for (std::size_t k = s.begin; k < s.end; ++k)
            peak = std::max(peak, std::abs(int(samples[k]) - 128));
        text << i << ": " << ms(s.begin) << "-" << ms(s.end) << " ms, peak " << peak;
        if (i > 0)
            text << ", gap " << ms(s.begin - segments[i - 1].end) << " ms";
        text << "\n";
    }
    return text.str();
}

// Writes bare samples with no header and returns the path, or an empty string on failure. The
// folder must exist already.
std::string keepRecording(const std::vector<std::uint8_t> &samples, const std::string &folder,
                          const std::string &name)
{
    std::string path = folder + "/" + name + ".u8";
    return writeFile(path, samples.data(), samples.size()) ? path : std::string();
}

// Finds where a clip began by matching the segment's first 16 samples at increasing offsets into
// the clip. If the segment begins at 1000 and matches at offset 3, the clip started at 997 and 3
// samples of its head are missing. A toneImage clip begins with 128, which findSegments counts as
// quiet, so even a tone heard whole has an offset above 0.
std::optional<Placement> placeClip(const std::vector<std::uint8_t> &recording,
                                   const Segment &segment, const std::vector<std::byte> &image)
{
    constexpr std::size_t Header = 44;
    constexpr std::size_t Probe = 16;
    if (image.size() < Header + Probe || segment.begin + Probe > recording.size())
        return std::nullopt;
    // The images made here keep their data size at byte 40.
    std::size_t dataSize = std::size_t(image[40]) | std::size_t(image[41]) << 8 |
                           std::size_t(image[42]) << 16 | std::size_t(image[43]) << 24;
    // Limited to the size the header gives, which leaves out a padding byte, and to what the image
    // really holds.
    auto clip = std::span(image).subspan(Header, std::min(dataSize, image.size() - Header));
    auto at = [&](std::size_t i) { return std::uint8_t(clip[i]); };
    for (std::size_t offset = 0; offset + Probe <= clip.size(); ++offset) {
        bool matches = true;
        for (std::size_t k = 0; k < Probe && matches; ++k)
            matches = recording[segment.begin + k] == at(offset + k);
        // An offset beyond the segment's start would put the clip before the recording and wrap
        // the unsigned subtraction below.
        if (!matches || offset > segment.begin)
            continue;
        // The tail is whole only if the recording reaches to the clip's end and each remaining
        // sample is equal.
        bool whole = segment.begin + (clip.size() - offset) <= recording.size();
        for (std::size_t k = 0; whole && offset + k < clip.size(); ++k)
            whole = recording[segment.begin + k] == at(offset + k);
        return Placement{segment.begin - offset, offset, whole};
    }
    return std::nullopt;
}

// Compares lengths instead of samples, because resampling changes their values. The clip's audible
// part is measured with findSegments, as the recording's was, and its quiet start is subtracted to
// get where the clip began. The missing head is reported as 0; wholeTail says that the lengths
// differ by no more than slack.
std::optional<Placement> placeResampledClip(const Segment &segment,
                                            const std::vector<std::byte> &image, std::size_t slack)
{
    constexpr std::size_t Header = 44;
    if (image.size() <= Header)
        return std::nullopt;
    std::size_t dataSize = std::size_t(image[40]) | std::size_t(image[41]) << 8 |
                           std::size_t(image[42]) << 16 | std::size_t(image[43]) << 24;
    std::vector<std::uint8_t> clip;
    for (std::size_t i = Header; i < std::min(image.size(), Header + dataSize); ++i)
        clip.push_back(std::uint8_t(image[i]));
    std::vector<Segment> own = findSegments(clip);
    if (own.empty() || own.front().begin > segment.begin)
        return std::nullopt;
    const std::size_t length = own.back().end - own.front().begin;
    // Subtracts the smaller from the larger, since the lengths are unsigned.
    const std::size_t diff =
        segment.length() > length ? segment.length() - length : length - segment.length();
    return Placement{segment.begin - own.front().begin, 0, diff <= slack};
}

// For PipeWire the lengths may differ by 3 ms, which is 33 samples at 11025 a second. PulseAudio's
// recording has to match sample for sample.
std::optional<Placement> placeClipOn(ServerKind kind, const std::vector<std::uint8_t> &recording,
                                     const Segment &segment, const std::vector<std::byte> &image)
{
    if (kind == ServerKind::PipeWire)
        return placeResampledClip(segment, image, std::size_t(SinkRate * 3 / 1000));
    return placeClip(recording, segment, image);
}

// Builds a WAV image, 8-bit mono PCM with a 44-byte header, holding the sum of two sines. Their
// amplitudes of 10 and 9 keep the samples between 109 and 147, well inside a byte.
std::vector<std::byte> toneImage(double fLow, double fHigh, std::size_t samples)
{
    std::vector<std::byte> image;
    const auto dataSize = std::uint32_t(samples);
    putTag(image, "RIFF");
    // Counts what follows the first 8 bytes: 36 of header, the data and its padding. 800 samples
    // give 836, and 801 give 838.
    put32(image, 36 + dataSize + (dataSize & 1));
    putTag(image, "WAVE");
    putTag(image, "fmt ");
    put32(image, 16);
    put16(image, 1);
    put16(image, 1);
    put32(image, SinkRate);
    // The byte rate equals the sample rate, as a sample takes one byte.
    put32(image, SinkRate);
    put16(image, 1);
    put16(image, 8);
    putTag(image, "data");
    put32(image, dataSize);
    for (std::size_t n = 0; n < samples; ++n) {
        double t = double(n) / SinkRate;
        double v = 128 + 10 * std::sin(2 * Pi * fLow * t) + 9 * std::sin(2 * Pi * fHigh * t);
        image.push_back(std::byte(std::uint8_t(std::lround(v))));
    }
    // RIFF chunks are padded to an even length; the data size written above does not count the
    // extra byte.
    if (dataSize & 1)
        image.push_back(std::byte(0));
    return image;
}

// The keys are listed row by row, three to a row, so the index gives both tones. '5' is at index
// 4, row 1 and column 1: 770 and 1336 Hz. '#' is at 11, row 3 and column 2: 941 and 1477 Hz.
std::vector<std::byte> dtmfImage(char symbol, std::size_t samples)
{
    static const char keys[] = "123456789*0#";
    static const double rows[] = {697, 770, 852, 941};
    static const double columns[] = {1209, 1336, 1477};
    const char *at = std::strchr(keys, symbol);
    // strchr also finds the terminating zero, at index 12, which would point past the last row, so
    // symbol 0 is turned away like an unknown key.
    if (at == nullptr || symbol == 0)
        return {};
    auto index = std::size_t(at - keys);
    return toneImage(rows[index / 3], columns[index % 3], samples);
}

// Returns the digits heard in order. An empty string means the decoder ran and heard none; no
// value means that a file or program failed.
std::optional<std::string> decodeWithMultimon(const std::vector<std::uint8_t> &samples,
                                              const std::string &folder)
{
    std::string raw = folder + "/multimon-in.u8";
    std::string converted = folder + "/multimon-in.s16";
    if (!writeFile(raw, samples.data(), samples.size()))
        return std::nullopt;
    // multimon-ng reads signed 16-bit samples at 22050 Hz.
    if (!runProgram({"sox", "-t",     "raw", "-r", "11025", "-e",  "unsigned", "-b",
                     "8",   "-c",     "1",   raw,  "-t",    "raw", "-r",       "22050",
                     "-e",  "signed", "-b",  "16", "-c",    "1",   converted},
                    {}))
        return std::nullopt;
    auto output = runProgram({"multimon-ng", "-q", "-c", "-a", "DTMF", "-t", "raw", converted}, {});
    if (!output)
        return std::nullopt;
    std::string digits;
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) {
        // The digit follows the six characters of the label, so "DTMF: 5" gives the character at
        // 6. Lines without the label, or with nothing after it, are passed over.
        auto at = line.find("DTMF: ");
        if (at != std::string::npos && at + 6 < line.size())
            digits += line[at + 6];
    }
    return digits;
}

} // namespace audiorig
