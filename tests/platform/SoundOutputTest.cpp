/*
 * Checks two layers without a sound server that answers: how sndPlaySoundA turns its flags into
 * calls on the current SoundOutput, and how soon PulseSoundOutput gives up. The first group
 * installs a RecordingSoundOutput for a scope and reads back the calls it received. The second
 * points the real output at a missing socket, or at a SilentServer that lets clients connect and
 * then says nothing, and bounds the elapsed time. clip() supplies the image to play.
 */
#include "platform/SoundOutput.h"
#include "platform/MMSystem.h"
#include "platform/PulseSoundOutput.h"
#include "platform/testing/RecordingSoundOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// A minimal valid image: 8-bit mono at 11025 Hz, 800 samples.
std::vector<std::byte> clip()
{
    // The sizes are little-endian and must agree with the 844 bytes built below: 0x0344 is 836,
    // the whole image less its first 8 bytes, and 0x0320 is 800, the samples after the 44-byte
    // header. 0x2B11 is 11025, both the sample rate and the byte rate, as a frame is one byte.
    const unsigned char header[44] = {'R', 'I', 'F',  'F',  0x44, 0x03, 0,    0,    'W',  'A', 'V',
                                      'E', 'f', 'm',  't',  ' ',  16,   0,    0,    0,    1,   0,
                                      1,   0,   0x11, 0x2B, 0,    0,    0x11, 0x2B, 0,    0,   1,
                                      0,   8,   0,    'd',  'a',  't',  'a',  0x20, 0x03, 0,   0};
    std::vector<std::byte> image(844, std::byte(0x80));
    for (std::size_t i = 0; i < sizeof header; ++i)
        image[i] = std::byte(header[i]);
    // 0x80 is the silent level of unsigned 8-bit samples; raising every fourth one to 0x90 keeps
    // the clip from being pure silence.
    for (std::size_t i = 44; i < image.size(); i += 4)
        image[i] = std::byte(0x90);
    return image;
}

// A private folder with a socket that takes connections and never answers:
// a server that hangs.
class SilentServer {
public:
    SilentServer()
    {
        // mkdtemp replaces the X characters in place, so the string must be writable and
        // afterwards holds the real folder name.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vox-silent-XXXXXX").string();
        m_dir = mkdtemp(pattern.data()) ? pattern : std::string();
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string path = m_dir + "/pulse.sock";
        // The structure starts zeroed and the copy leaves out its last byte, so the path stays
        // NUL-terminated even when cut.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            listen(m_fd, 16) != 0)
            m_dir.clear();
    }
    ~SilentServer()
    {
        close(m_fd);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    // An empty folder name doubles as the failure mark, so tests assert ok() before they use the
    // address.
    bool ok() const { return !m_dir.empty(); }
    std::string address() const { return "unix:" + m_dir + "/pulse.sock"; }
    // Waits until a client has connected; the connection is left unanswered.
    bool waitForClient(std::chrono::milliseconds deadline) const
    {
        // A listening socket turns readable once a connection waits to be accepted. Nobody accepts
        // it here; a timeout (0) and an error (-1) both come out as false.
        pollfd pending{m_fd, POLLIN, 0};
        return poll(&pending, 1, int(deadline.count())) == 1;
    }

private:
    std::string m_dir;
    int m_fd = -1;
};

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

const char *const NoServer = "unix:/nonexistent-vox-folder/pulse.sock";

} // namespace

struct CallCase {
    const char *name;
    bool withImage;
    UINT flags;
    RecordingSoundOutput::Kind kind;
    // Expected in the recorded call: SND_LOOP counts only together with SND_ASYNC.
    bool loop;
};

TEST(SndPlaySound, PassesEachCallToTheInstalledOutput)
{
    using Kind = RecordingSoundOutput::Kind;
    const std::vector<CallCase> cases = {
        {"synchronous", true, SND_MEMORY, Kind::PlaySync, false},
        {"no default sound is no difference", true, SND_MEMORY | SND_NODEFAULT, Kind::PlaySync,
         false},
        {"asynchronous", true, SND_MEMORY | SND_ASYNC, Kind::PlayAsync, false},
        {"looping", true, SND_MEMORY | SND_ASYNC | SND_LOOP, Kind::PlayAsync, true},
        {"a synchronous loop plays once", true, SND_MEMORY | SND_LOOP, Kind::PlaySync, false},
        {"no image stops", false, SND_SYNC, Kind::Stop, false},
    };
    const std::vector<std::byte> image = clip();
    RecordingSoundOutput output;
    ScopedInstall<SoundOutput> installed(&output);
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row must leave exactly one call, so those of the row before are dropped.
        output.clear();
        const void *data = c.withImage ? image.data() : nullptr;
        EXPECT_EQ(sndPlaySoundA(data, c.flags, c.withImage ? image.size() : 0), 1);
        auto calls = output.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].kind, c.kind);
        // The caller's own buffer, not a copy.
        EXPECT_EQ(calls[0].image, data);
        EXPECT_EQ(calls[0].size, c.withImage ? image.size() : 0u);
        EXPECT_EQ(calls[0].loop, c.loop);
    }
}

TEST(SndPlaySound, RefusesWhatItCannotDo)
{
    const std::vector<std::byte> image = clip();
    RecordingSoundOutput output;
    ScopedInstall<SoundOutput> installed(&output);
    // Only images in memory.
    EXPECT_EQ(sndPlaySoundA(image.data(), SND_SYNC, image.size()), 0);
    // SND_SYNC is zero, so the call above lacks SND_MEMORY and is turned down before it reaches
    // the output.
    EXPECT_TRUE(output.calls().empty());
    // SND_NOSTOP leaves a sound that plays alone.
    sndPlaySoundA(image.data(), SND_MEMORY | SND_ASYNC, image.size());
    EXPECT_EQ(sndPlaySoundA(image.data(), SND_MEMORY | SND_NOSTOP, image.size()), 0);
    EXPECT_EQ(output.calls().size(), 1u);
    // A failing output is reported as such.
    output.setResult(false);
    EXPECT_EQ(sndPlaySoundA(image.data(), SND_MEMORY, image.size()), 0);
}

TEST(SndPlaySound, InstalledOutputsNestAndUnwind)
{
    RecordingSoundOutput outer;
    RecordingSoundOutput inner;
    SoundOutput *fallback = &SoundOutput::current();
    {
        ScopedInstall<SoundOutput> a(&outer);
        EXPECT_EQ(&SoundOutput::current(), &outer);
        {
            ScopedInstall<SoundOutput> b(&inner);
            EXPECT_EQ(&SoundOutput::current(), &inner);
        }
        EXPECT_EQ(&SoundOutput::current(), &outer);
    }
    EXPECT_EQ(&SoundOutput::current(), fallback);
    // With nothing installed the answer is null, although current() still returns the fallback.
    EXPECT_EQ(SoundOutput::install(nullptr), nullptr);
}

// With no server at all the process's own output fails at once, every time.
TEST(PulseSoundOutput, NoServerIsAQuickFalse)
{
    setenv("PULSE_SERVER", NoServer, 1);
    const std::vector<std::byte> image = clip();
    // The second round shows that a failed attempt leaves nothing behind that makes the next one
    // throw or wait.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto start = Clock::now();
        // Starts as success, so a call that throws before assigning cannot pass the check for 0.
        BOOL result = 1;
        EXPECT_NO_THROW(result = sndPlaySoundA(image.data(), SND_MEMORY, image.size()));
        EXPECT_EQ(result, 0);
        // A hang guard only; the benchmark and the audio tests hold the figure.
        EXPECT_LT(secondsSince(start), 1.0);
    }
    // A null image means stop, which succeeds even with no server to reach.
    EXPECT_EQ(sndPlaySoundA(nullptr, SND_SYNC, 0), 1);
    const unsigned char junk[16] = {'R', 'I', 'F', 'F'};
    EXPECT_EQ(sndPlaySoundA(junk, SND_MEMORY, sizeof junk), 0);
}

TEST(PulseSoundOutput, WarmUpNeverWaits)
{
    SilentServer hung;
    ASSERT_TRUE(hung.ok());
    // Declared after the server, so it is destroyed first, while the socket still exists.
    PulseSoundOutput output(hung.address());
    auto start = Clock::now();
    output.warmUp();
    EXPECT_LT(secondsSince(start), 0.5);
    EXPECT_FALSE(output.isConnected());
}

// A server that takes the connection and never answers costs the connection
// deadline, not a hang.
TEST(PulseSoundOutput, HungServerIsAFalseWithinTheDeadline)
{
    SilentServer hung;
    ASSERT_TRUE(hung.ok());
    PulseSoundOutput output(hung.address());
    const std::vector<std::byte> image = clip();
    auto start = Clock::now();
    EXPECT_FALSE(output.playSync(image));
    EXPECT_LT(secondsSince(start), 1.5);
    EXPECT_FALSE(output.isConnected());
}

TEST(PulseSoundOutput, StopFromAnotherThreadEndsAWaitingCall)
{
    SilentServer hung;
    ASSERT_TRUE(hung.ok());
    PulseSoundOutput::Timing patient;
    // Twice the 10-second bound checked at the end, so a play that merely ran into its deadline
    // cannot pass for one that was stopped.
    patient.setup = 20s;
    PulseSoundOutput output(hung.address(), patient);
    const std::vector<std::byte> image = clip();
    // A stop ends the play under way, not one that has yet to begin: stop
    // once the play has reached the server and waits for its answer.
    bool reached = false;
    std::thread stopper([&] {
        // If no client shows up within 10 seconds the stop is sent all the same and reached stays
        // false, which fails the test.
        reached = hung.waitForClient(10s);
        output.stop();
    });
    auto start = Clock::now();
    EXPECT_FALSE(output.playSync(image));
    // reached is written by the other thread, so it may be read only after the join.
    stopper.join();
    EXPECT_TRUE(reached);
    EXPECT_LT(secondsSince(start), 10.0);
}
