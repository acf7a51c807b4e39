#include "platform/PulseSoundOutput.h"
#include "tests/e2e/audio/AudioRig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace audiorig;
using namespace std::chrono_literals;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A server of the kind VOX_AUDIO_SERVER names, with its null sink, for one
// test. What is heard is the end-to-end sound tests' business: these tests
// drive the output's own threads, the caller's, the main loop's and a
// stopper's, over a real connection. A recorder on the sink's monitor keeps
// it playing as a sound card does: with no client asking for a low latency
// a null sink renders two seconds ahead, and a sound waits behind that.
class SoundOutputOnAServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.path().empty());
        m_server = std::make_unique<PulseServer>(m_dir.path());
        ASSERT_TRUE(m_server->start()) << m_server->log();
        startRecording();
        m_output = std::make_unique<PulseSoundOutput>(m_server->address());
    }

    void startRecording()
    {
        m_recorder = std::make_unique<MonitorRecorder>(*m_server);
        ASSERT_TRUE(m_recorder->start());
        ASSERT_TRUE(m_recorder->waitForSamples(SinkRate / 4, 10s)) << m_server->log();
    }

    // Plays until a tone is heard whole, for a server that is coming back.
    bool heardWithin(std::chrono::seconds deadline)
    {
        const auto tone = dtmfImage('3');
        const auto until = Clock::now() + deadline;
        while (Clock::now() < until) {
            if (m_output->playSync(tone))
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    TempDir m_dir;
    std::unique_ptr<PulseServer> m_server;
    std::unique_ptr<MonitorRecorder> m_recorder;
    std::unique_ptr<PulseSoundOutput> m_output;
};

} // namespace

// Each tone after the first waits out the gap after the one before, on a
// timer of the main loop's, while the caller waits for it to start.
TEST_F(SoundOutputOnAServer, TonesInARowAreEachHeardToTheirEnd)
{
    const auto tone = dtmfImage('5');
    m_output->warmUp();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(m_output->playSync(tone)) << m_server->log();
    }
    EXPECT_TRUE(m_output->isConnected());
    // A background sound gives way to the next one, which is heard whole.
    EXPECT_TRUE(m_output->playAsync(tone, false));
    EXPECT_TRUE(m_output->playSync(tone));
    EXPECT_FALSE(m_output->isPlaying());
}

TEST_F(SoundOutputOnAServer, AStopFromAnotherThreadEndsWhatPlays)
{
    const auto longTone = dtmfImage('7', 4 * SinkRate);
    // A loop in the background, ended from another thread.
    ASSERT_TRUE(m_output->playAsync(dtmfImage('1'), true));
    EXPECT_TRUE(m_output->isPlaying());
    std::thread([&] { m_output->stop(); }).join();
    EXPECT_FALSE(m_output->isPlaying());

    // A call that waits for its sound: the stop ends it, while the stream
    // is made or while the sound plays.
    for (auto after : {100ms, 400ms}) {
        SCOPED_TRACE(after.count());
        std::thread stopper([&] {
            std::this_thread::sleep_for(after);
            m_output->stop();
        });
        const auto start = Clock::now();
        EXPECT_FALSE(m_output->playSync(longTone));
        stopper.join();
        EXPECT_LT(secondsSince(start), 3.0) << "the stop did not end the call";
    }

    // The output goes while a loop plays.
    ASSERT_TRUE(m_output->playAsync(dtmfImage('9'), true));
    m_output.reset();
}

// The connection's own failures, met on the main loop thread while the
// caller waits: a server that stops answering, then one killed in the middle
// of a sound; each time sound is back once a server answers again.
TEST_F(SoundOutputOnAServer, AServerThatStopsAnsweringOrDiesIsFoundAgain)
{
    const auto tone = dtmfImage('5');
    ASSERT_TRUE(m_output->playSync(tone));
    m_server->pause();
    for (int press = 0; press < 3; ++press)
        EXPECT_FALSE(m_output->playSync(tone)) << "press " << press;
    m_server->resume();
    EXPECT_TRUE(heardWithin(10s)) << m_server->log();

    std::thread killer([&] {
        std::this_thread::sleep_for(200ms);
        m_server->kill();
    });
    EXPECT_FALSE(m_output->playSync(dtmfImage('7', 4 * SinkRate)));
    killer.join();
    m_recorder.reset();
    ASSERT_TRUE(m_server->start()) << m_server->log();
    startRecording();
    EXPECT_TRUE(heardWithin(10s)) << m_server->log();
    EXPECT_TRUE(m_output->isConnected());
}
