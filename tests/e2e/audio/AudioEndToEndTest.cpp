// The sound output against a real sound server, PulseAudio or PipeWire's
// PulseAudio server (VOX_AUDIO_SERVER): what comes out of the sink is
// recorded from its monitor and must be the tones played, whole, with a pause
// between them that a telephone's DTMF receiver needs; two such receivers
// must hear the dialled digits. Failures of the server must cost a quick
// false, and the output must find a restarted server again.

#include "platform/MMSystem.h"
#include "platform/PulseSoundOutput.h"
#include "sound/Sndbtn.h"
#include "sound/Waveplay.h"
#include "tests/e2e/audio/AudioRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <thread>

using namespace audiorig;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t ClipSamples = 800;
constexpr double MinPauseMs = 50.0;
constexpr double MaxPauseMs = 150.0;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double msSince(Clock::time_point start)
{
    return msBetween(start, Clock::now());
}

std::size_t samplesFor(milliseconds time)
{
    return std::size_t(time.count()) * SinkRate / 1000;
}

BOOL play(const std::vector<std::byte> &image, UINT flags = SND_MEMORY)
{
    return sndPlaySoundA(image.data(), flags, image.size());
}

BOOL stopSound()
{
    return sndPlaySoundA(nullptr, SND_SYNC, 0);
}

std::optional<std::string> decodeWithSpandsp(const std::vector<std::uint8_t> &samples,
                                             const std::string &folder)
{
    std::string path = folder + "/spandsp-in.u8";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(samples.data()), std::streamsize(samples.size()));
    auto output = runProgram({VOX_DTMF_DECODER, path}, {});
    if (output && !output->empty() && output->back() == '\n')
        output->pop_back();
    return output;
}

} // namespace

class AudioEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.path().empty());
        m_server = std::make_unique<PulseServer>(m_dir.path());
        ASSERT_TRUE(m_server->start()) << m_server->log();
        setenv("PULSE_SERVER", m_server->address().c_str(), 1);
        startRecording();
    }

    void startRecording()
    {
        m_recorder = std::make_unique<MonitorRecorder>(*m_server);
        ASSERT_TRUE(m_recorder->start());
        // Until a client asks for a low latency the sink renders two seconds
        // ahead, and a new sound would wait behind that. Samples reach the
        // recorder once it has passed.
        ASSERT_TRUE(m_recorder->waitForSamples(samplesFor(250ms), 10s)) << m_server->log();
    }

    // Where a recording for what follows begins. First what was played
    // before is heard out: under load the monitor may run a few hundred ms
    // behind the sink, and the tail of the last tone would count as a tone
    // of what follows. Then a little before the last sample in: the sink
    // starts a new sound at once by rewinding, so on the monitor it may
    // begin before samples that had already come in.
    std::size_t mark()
    {
        const std::size_t quiet = samplesFor(200ms);
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            const std::vector<std::uint8_t> all = m_recorder->samples();
            if (all.size() >= quiet &&
                findSegments({all.end() - std::ptrdiff_t(quiet), all.end()}).empty())
                break;
            if (std::chrono::steady_clock::now() > deadline)
                break;
            m_recorder->waitForSamples(all.size() + samplesFor(20ms), 1s);
        }
        std::size_t count = m_recorder->sampleCount();
        return count - std::min(count, samplesFor(100ms));
    }

    // The stretches of sound in a recording, which must be `count`. When they
    // are not, the recording is kept beside the test for a look, and the
    // message lists the stretches.
    std::string countMismatch(const std::vector<std::uint8_t> &recording,
                              const std::vector<Segment> &segments, std::size_t count,
                              const std::string &what)
    {
        if (segments.size() == count)
            return {};
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        name += std::string("-") + serverName(m_server->kind()) + "-";
        for (char c : what)
            name += std::isdigit(static_cast<unsigned char>(c)) ? c : '_';
        std::filesystem::create_directories(VOX_KEPT_DIR);
        return "kept as " + keepRecording(recording, VOX_KEPT_DIR, name) + "\n" +
               describeSegments(recording, segments) + m_server->log();
    }

    // The recording from `begin`, once it has run on for `tail` more.
    std::vector<std::uint8_t> recordingFrom(std::size_t begin, milliseconds tail = 300ms)
    {
        m_recorder->waitForSamples(m_recorder->sampleCount() + samplesFor(tail), 5s);
        std::vector<std::uint8_t> all = m_recorder->samples();
        return {all.begin() + std::ptrdiff_t(begin), all.end()};
    }

    // What is heard from `begin` on is one sound, cut off where the
    // recording stood at `cutAt` (counted from `begin`).
    void expectOneSoundCutAt(std::size_t begin, std::size_t cutAt)
    {
        std::vector<Segment> segments = findSegments(recordingFrom(begin, 500ms));
        ASSERT_EQ(segments.size(), 1u);
        EXPECT_LT(segments[0].end, cutAt + samplesFor(50ms));
    }

    TempDir m_dir;
    std::unique_ptr<PulseServer> m_server;
    std::unique_ptr<MonitorRecorder> m_recorder;
};

// Played back to back as fast as the calls return: every tone whole, a pause
// of 50 to 150 ms between any two, and equal digits heard as two.
TEST_F(AudioEndToEnd, DialledDigitsReachBothReceivers)
{
    for (std::string digits : {"555*#0", "1234567890"}) {
        SCOPED_TRACE(digits);
        std::size_t begin = mark();
        for (char symbol : digits)
            EXPECT_EQ(play(dtmfImage(symbol)), 1) << symbol;
        std::vector<std::uint8_t> recording = recordingFrom(begin);

        std::vector<Segment> segments = findSegments(recording);
        ASSERT_EQ(segments.size(), digits.size())
            << countMismatch(recording, segments, digits.size(), digits);
        std::vector<Placement> placed;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            auto placement =
                placeClipOn(m_server->kind(), recording, segments[i], dtmfImage(digits[i]));
            ASSERT_TRUE(placement)
                << "tone " << i << " is not its clip: it starts "
                << testing::PrintToString(std::vector<int>(
                       recording.begin() + std::ptrdiff_t(segments[i].begin),
                       recording.begin() +
                           std::ptrdiff_t(std::min(segments[i].begin + 24, recording.size()))));
            EXPECT_TRUE(placement->wholeTail) << "tone " << i << " was cut short";
            placed.push_back(*placement);
        }
        for (std::size_t i = 1; i < placed.size(); ++i) {
            auto previousEnd = std::ptrdiff_t(placed[i - 1].clipStart + ClipSamples);
            auto pause = double(std::ptrdiff_t(placed[i].clipStart) - previousEnd) * 1e3 / SinkRate;
            EXPECT_GE(pause, MinPauseMs) << "between tones " << i - 1 << " and " << i;
            EXPECT_LE(pause, MaxPauseMs) << "between tones " << i - 1 << " and " << i;
        }
        EXPECT_EQ(decodeWithSpandsp(recording, m_dir.path()), digits);
        EXPECT_EQ(decodeWithMultimon(recording, m_dir.path()), digits);
    }
}

// Sound keys pressed through their click, each with the clip the keypad
// carries for its symbol: each tone is heard whole before the key's handler
// runs, and both receivers hear the digits.
TEST_F(AudioEndToEnd, SoundKeysDialWhenClicked)
{
    const std::string digits = "555*#0";
    const std::map<char, const char *> files = {
        {'5', "5"}, {'*', "star"}, {'#', "hash"}, {'0', "0"}};
    std::map<char, std::unique_ptr<TSndBitBtn>> keys;
    std::string handled;
    for (const auto &[symbol, file] : files) {
        auto key = std::make_unique<TSndBitBtn>(nullptr);
        key->Sound()->LoadFromFile(QStringLiteral(VOX_ASSETS_DIR "/tones/%1.wav").arg(file));
        key->OnClick.set([&handled, s = symbol](QObject *) { handled += s; });
        keys[symbol] = std::move(key);
    }

    std::size_t begin = mark();
    for (char symbol : digits)
        keys.at(symbol)->Click();
    EXPECT_EQ(handled, digits);
    std::vector<std::uint8_t> recording = recordingFrom(begin);
    std::vector<Segment> segments = findSegments(recording);
    EXPECT_EQ(segments.size(), digits.size())
        << countMismatch(recording, segments, digits.size(), digits);
    EXPECT_EQ(decodeWithSpandsp(recording, m_dir.path()), digits);
    EXPECT_EQ(decodeWithMultimon(recording, m_dir.path()), digits);
}

TEST(AudioWithoutServer, FailsAtOnce)
{
    TempDir dir;
    setenv("PULSE_SERVER", ("unix:" + dir.path() + "/no-server.sock").c_str(), 1);
    const auto tone = dtmfImage('5');
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto start = Clock::now();
        EXPECT_EQ(play(tone), 0);
        EXPECT_LT(msSince(start), 100.0) << "attempt " << attempt;
    }
}

TEST_F(AudioEndToEnd, StoppedServerGivesFalseInTime)
{
    const auto tone = dtmfImage('5');
    ASSERT_EQ(play(tone), 1);
    // Past the pause after that tone, so the calls below wait for nothing else.
    std::this_thread::sleep_for(60ms);
    m_server->pause();
    // The first call finds its connection silent; the second connects afresh.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto start = Clock::now();
        EXPECT_EQ(play(tone), 0);
        EXPECT_LT(msSince(start), 600.0) << "attempt " << attempt;
    }
    m_server->resume();
    EXPECT_EQ(play(tone), 1);
}

// Once a server has left a wait unanswered, the presses queued behind it
// each fail after a short wait for the new connection rather than the whole
// setup deadline; the connection goes on, and sound is back as soon as the
// server answers again.
TEST_F(AudioEndToEnd, PressesBehindAStoppedServerFailQuicklyUntilItAnswers)
{
    PulseSoundOutput::Timing timing;
    timing.setup = 2s;
    PulseSoundOutput output(m_server->address(), timing);
    std::size_t begin = mark();
    ASSERT_TRUE(output.playSync(dtmfImage('5')));
    // All of it recorded, so that nothing of it comes in after the server is back.
    ASSERT_EQ(decodeWithSpandsp(recordingFrom(begin), m_dir.path()), "5");

    m_server->pause();
    const auto lost = dtmfImage('9');
    auto start = Clock::now();
    EXPECT_FALSE(output.playSync(lost));
    EXPECT_LT(msSince(start), 1.5 * double(timing.setup.count()));

    // Bounds far above the short wait and far below the deadline: a hang
    // guard that also tells the two apart.
    constexpr int Presses = 4;
    const double halfSetup = double(timing.setup.count()) / 2;
    double total = 0;
    for (int press = 0; press < Presses; ++press) {
        start = Clock::now();
        EXPECT_FALSE(output.playSync(lost)) << "press " << press;
        double took = msSince(start);
        EXPECT_LT(took, halfSetup) << "press " << press;
        total += took;
    }
    EXPECT_LT(total, Presses * halfSetup);

    m_server->resume();
    auto resumed = Clock::now();
    while (!output.isConnected() && msSince(resumed) < 5000.0)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(output.isConnected()) << "the connection made while it was stopped never came up";
    begin = mark();
    EXPECT_TRUE(output.playSync(dtmfImage('7')));
    // The presses that failed stay unheard.
    EXPECT_EQ(decodeWithSpandsp(recordingFrom(begin), m_dir.path()), "7");
}

TEST_F(AudioEndToEnd, NoImageCutsABackgroundSound)
{
    const auto longTone = dtmfImage('5', 2 * SinkRate);
    std::size_t begin = mark();
    auto start = Clock::now();
    EXPECT_EQ(play(longTone, SND_MEMORY | SND_ASYNC), 1);
    EXPECT_LT(msSince(start), 50.0);
    ASSERT_TRUE(m_recorder->waitForSound(begin, 2s));
    std::size_t cutAt = m_recorder->sampleCount() - begin;
    start = Clock::now();
    EXPECT_EQ(stopSound(), 1);
    EXPECT_LT(msSince(start), 50.0);

    expectOneSoundCutAt(begin, cutAt);
}

TEST_F(AudioEndToEnd, NoImageFromAnotherThreadCutsASynchronousSound)
{
    const auto longTone = dtmfImage('5', 2 * SinkRate);
    std::size_t begin = mark();
    std::atomic<std::size_t> cutAt{0};
    Clock::time_point stoppedAt;
    std::thread stopper([&] {
        if (!m_recorder->waitForSound(begin, 3s))
            return;
        cutAt = m_recorder->sampleCount() - begin;
        stoppedAt = Clock::now();
        stopSound();
    });
    BOOL result = play(longTone);
    auto returned = Clock::now();
    stopper.join();
    ASSERT_NE(cutAt.load(), 0u) << "the sound was never heard";
    EXPECT_EQ(result, 0);
    EXPECT_LT(msBetween(stoppedAt, returned), 100.0);

    expectOneSoundCutAt(begin, cutAt);
}

TEST_F(AudioEndToEnd, ServerKilledMidSoundThenRestarted)
{
    const auto longTone = dtmfImage('5', 2 * SinkRate);
    std::size_t begin = mark();
    std::atomic<bool> killed{false};
    Clock::time_point killedAt;
    std::thread killer([&] {
        if (!m_recorder->waitForSound(begin, 3s))
            return;
        killedAt = Clock::now();
        m_server->kill();
        killed = true;
    });
    BOOL result = play(longTone);
    auto returned = Clock::now();
    killer.join();
    ASSERT_TRUE(killed) << "the sound was never heard";
    EXPECT_EQ(result, 0);
    EXPECT_LT(msBetween(killedAt, returned), 200.0);

    // The same address again: the next call must connect to the new server.
    m_recorder.reset();
    ASSERT_TRUE(m_server->start()) << m_server->log();
    startRecording();
    begin = mark();
    const auto tone = dtmfImage('5');
    EXPECT_EQ(play(tone), 1);
    std::vector<std::uint8_t> recording = recordingFrom(begin);
    std::vector<Segment> segments = findSegments(recording);
    ASSERT_EQ(segments.size(), 1u);
    auto placement = placeClipOn(m_server->kind(), recording, segments[0], tone);
    ASSERT_TRUE(placement);
    EXPECT_TRUE(placement->wholeTail);
}

// The sink asleep after a while with nothing to play (the recorder does not
// keep it awake), then one key: its tone comes out whole, as long as the
// tones played with the sink awake.
TEST(AudioAfterIdle, FirstToneIsWhole)
{
    TempDir dir;
    PulseServer server(dir.path(), serverKindFromEnvironment(), true);
    ASSERT_TRUE(server.start()) << server.log();
    MonitorRecorder recorder(server, true);
    ASSERT_TRUE(recorder.start());
    PulseSoundOutput output(server.address());
    output.warmUp();
    auto waited = Clock::now();
    while (!output.isConnected() && msSince(waited) < 5000.0)
        std::this_thread::sleep_for(10ms);
    // Past what the connection sets up ahead, which may wake the sink.
    std::this_thread::sleep_for(500ms);
    while (server.sinkState() != "SUSPENDED" && msSince(waited) < 15000.0)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(server.sinkState(), "SUSPENDED");

    const std::string digits = "555";
    for (char symbol : digits)
        EXPECT_TRUE(output.playSync(dtmfImage(symbol)));
    recorder.waitForSamples(recorder.sampleCount() + samplesFor(300ms), 5s);
    std::vector<std::uint8_t> recording = recorder.samples();
    std::vector<Segment> segments = findSegments(recording);
    ASSERT_EQ(segments.size(), digits.size());
    // A tone's length, with what the monitor misses of the head of a tone
    // that starts while the sink runs (see placeClip) put back.
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        auto placement = placeClipOn(server.kind(), recording, segments[i], dtmfImage(digits[i]));
        ASSERT_TRUE(placement) << "tone " << i << " lacks its head";
        EXPECT_TRUE(placement->wholeTail) << "tone " << i;
        lengths.push_back(segments[i].length() + placement->missingHead);
    }
    const auto slack = std::size_t(SinkRate * 3 / 1000);
    for (std::size_t i = 1; i < lengths.size(); ++i)
        EXPECT_LE(std::max(lengths[0], lengths[i]) - std::min(lengths[0], lengths[i]), slack)
            << "first tone " << lengths[0] << " samples, tone " << i << " " << lengths[i];
    EXPECT_EQ(decodeWithSpandsp(recording, dir.path()), digits);
    EXPECT_EQ(decodeWithMultimon(recording, dir.path()), digits);
}
