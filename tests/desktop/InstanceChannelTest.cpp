/*
 * Checks the messages that one start of the program hands to another: their bytes, what a receiver
 * does with them, and the exchange over a socket. A message is the letters VXL, a version byte of
 * 1, a kind byte and, for Dial, UTF-8 text. The wire tests use encode and decode alone, the next
 * feeds bytes straight into a channel, and the last runs the sender on a second thread while the
 * main thread serves the listener. The message to hand over is kept outside the channel object, so
 * the last test sets it back when done.
 */
#include "desktop/InstanceChannel.h"
#include "platform/desktop/UserChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

QByteArray bytes(const char *text, qsizetype size = -1)
{
    // Without a size the text ends at its first zero byte: "VXL\x00\x02" followed by "5" would
    // shrink to three bytes, while a size of 6 keeps it whole.
    return size < 0 ? QByteArray(text) : QByteArray(text, size);
}

TEST(HandOverWire, MessagesGoThereAndBack)
{
    const HandOverMessage messages[] = {
        {HandOverMessage::Show, {}},
        {HandOverMessage::Dial, QStringLiteral("0123456789*#")},
        {HandOverMessage::Dial, QStringLiteral("+49 (30) 555-0100 ☎")},
        {HandOverMessage::Dial, {}},
        {HandOverMessage::Present, {}},
        {HandOverMessage::Unload, {}},
        {HandOverMessage::Settings, {}},
    };
    for (const auto &m : messages) {
        const auto back = HandOverWire::decode(HandOverWire::encode(m));
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(back) << m.text.toStdString();
        EXPECT_EQ(*back, m) << m.text.toStdString();
    }
    EXPECT_EQ(HandOverWire::encode({}), bytes("VXL\x01\x01", 5));
    // Five bytes of header and two of text make 7. The literal is split because a hex escape takes
    // in every hex digit after it, so "\x0212" would be read as one character.
    EXPECT_EQ(HandOverWire::encode({HandOverMessage::Dial, "12"}), bytes("VXL\x01\x02"
                                                                         "12",
                                                                         7));
}

TEST(HandOverWire, AnythingElseIsNotAMessage)
{
    // Each reason is only a part of the reported one. The last case puts MaxMessage bytes of text
    // behind the five header bytes, so it is over the limit by the header alone.
    const struct {
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {bytes(""), "not a message"},
        {bytes("VXL\x01", 4), "not a message"},
        {bytes("VXM\x01\x01", 5), "not a message"},
        {bytes("VXL\x02\x01", 5), "version 2"},
        {bytes("VXL\x00\x02"
               "5",
               6),
         "version 0"},
        {bytes("VXL\x01\x09", 5), "unknown kind 9"},
        {bytes("VXL\x01\x05x", 6), "a Settings message with text"},
        {bytes("VXL\x01\x80", 5), "unknown kind 128"},
        {bytes("VXL\x01\x01x", 6), "Show message with text"},
        {bytes("VXL\x01\x03x", 6), "Present message with text"},
        {bytes("VXL\x01\x04x", 6), "Unload message with text"},
        {bytes("VXL\x01\x02\xff\xfe", 7), "not UTF-8"},
        {bytes("VXL\x01\x02\xe2\x98", 7), "not UTF-8"}, // cut in a character
        {bytes("VXL\x01\x02") + QByteArray(int(UserChannel::MaxMessage), '1'), "too long"},
    };
    for (const auto &c : cases) {
        // Fresh for each case, so a reason left by an earlier one cannot satisfy the check.
        QString why;
        EXPECT_FALSE(HandOverWire::decode(c.bytes, &why)) << c.bytes.toHex().toStdString();
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }
}

TEST(InstanceChannel, EachMessageRaisesItsSignalAndTheRestIsDroppedWithALine)
{
    TInstanceChannel channel;
    int shows = 0, presents = 0, unloads = 0;
    QStringList dials;
    QObject::connect(&channel, &TInstanceChannel::showRequested, [&] { ++shows; });
    QObject::connect(&channel, &TInstanceChannel::dialRequested,
                     [&](const QString &text) { dials << text; });
    QObject::connect(&channel, &TInstanceChannel::presentRequested, [&] { ++presents; });
    QObject::connect(&channel, &TInstanceChannel::unloadRequested, [&] { ++unloads; });

    // The channel is not listening; receive is called directly and raises its signals before it
    // returns, so the counters can be read without an event loop.
    EXPECT_EQ(channel.receive(HandOverWire::encode({})), HandOverWire::answer());
    EXPECT_EQ(channel.receive(HandOverWire::encode({HandOverMessage::Dial, "555"})),
              HandOverWire::answer());
    EXPECT_EQ(channel.receive(HandOverWire::encode({HandOverMessage::Present, {}})),
              HandOverWire::answer());
    EXPECT_EQ(channel.receive(HandOverWire::encode({HandOverMessage::Unload, {}})),
              HandOverWire::answer());
    EXPECT_EQ(presents, 1);
    EXPECT_EQ(unloads, 1);
    testing::internal::CaptureStderr();
    // Refused bytes get an empty reply instead of the answer, and the counts below show that they
    // raised no signal.
    EXPECT_TRUE(channel.receive(bytes("VXL\x07\x01", 5)).isEmpty());
    EXPECT_TRUE(channel.receive(bytes("hello")).isEmpty());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(dials, QStringList{"555"});
    EXPECT_EQ(err, "voxaline: dropped a message of version 7, not 1 on the channel\n"
                   "voxaline: dropped not a message of this program on the channel\n");
}

// A second start hands over what the command line chose (Show by default)
// to the copy listening under the same name, over a real socket.
TEST(InstanceChannel, ASecondStartHandsOverToTheRunningCopy)
{
    QTemporaryDir tmp;
    const QString runtime = tmp.filePath("runtime");
    ASSERT_TRUE(QDir().mkdir(runtime));
    ::chmod(runtime.toUtf8().constData(), 0700);
    // The variable is changed before listen, so that the channel uses the temporary directory and
    // does not meet a copy running in the user's session. The old value is put back at the end.
    const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());

    TInstanceChannel running;
    ASSERT_TRUE(running.listen("VOXALINE.EXE"));
    int shows = 0;
    QStringList dials;
    QObject::connect(&running, &TInstanceChannel::showRequested, [&] { ++shows; });
    QObject::connect(&running, &TInstanceChannel::dialRequested,
                     [&](const QString &text) { dials << text; });
    // The hand-over blocks until it is answered or a second has passed, and the listener belongs
    // to this thread. It therefore runs on another thread while this one processes events; called
    // directly, it would wait for an answer that nobody could give.
    const auto handOver = [](const std::string &name) {
        std::atomic<bool> done{false};
        bool answered = false;
        std::thread second([&] {
            answered = handOverToRunningCopy(name, 1000ms);
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The plain bool is read only after the join, which puts the write on the other thread
        // before the read.
        second.join();
        return answered;
    };

    EXPECT_EQ(handOverMessage(), HandOverMessage{});
    EXPECT_TRUE(handOver("VOXALINE.EXE"));
    setHandOverMessage({HandOverMessage::Dial, QStringLiteral("12#")});
    EXPECT_TRUE(handOver("VOXALINE.EXE"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(handOver("voxaline.exe")); // another program file: nobody there
    // A text the channel cannot carry is not sent.
    setHandOverMessage({HandOverMessage::Dial, QString(int(UserChannel::MaxMessage), '5')});
    EXPECT_FALSE(handOver("VOXALINE.EXE"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "voxaline: the running copy did not answer\n"
              "voxaline: too long to hand over to the running copy (4091 bytes at most)\n");
    // Later tests in the same process would otherwise start with the long Dial text.
    setHandOverMessage({});
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(dials, QStringList{"12#"});
    qputenv("XDG_RUNTIME_DIR", oldXdg);
}

} // namespace
