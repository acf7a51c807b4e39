/*
 * Exercises a per-user message channel with sender and listener in one process. The fixture gives
 * each test a fresh runtime folder through XDG_RUNTIME_DIR, and the sockets appear there. Sending
 * blocks, so it runs on a second thread, while the test's own thread works the listener by pumping
 * Qt events; a test makes a listener hang simply by not pumping. Some cases bypass the sender with
 * raw sockets, or replace what the kernel reports about the peer.
 */
#include "platform/desktop/UserChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A private runtime folder, as a login session provides, for one test.
class UserChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        m_runtime = m_tmp.filePath("runtime");
        ASSERT_TRUE(QDir().mkdir(m_runtime));
        ::chmod(m_runtime.toUtf8().constData(), 0700);
        // qgetenv returns an empty array both for an unset and for an empty variable, so this flag
        // is what lets TearDown tell "unset it" from "set it to empty".
        m_hadXdg = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_oldXdg = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.toUtf8());
    }
    void TearDown() override
    {
        if (m_hadXdg)
            qputenv("XDG_RUNTIME_DIR", m_oldXdg);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    // Sends from another thread while this one serves the listener's events
    // (serve false: a listener that does not answer, like a stopped one).
    UserChannel::SendResult sendServed(const QByteArray &message, std::chrono::milliseconds timeout,
                                       QByteArray *reply = nullptr, bool serve = true,
                                       const std::string &name = "voxaline")
    {
        // Only the flag is shared while both threads run. The plain result is written before the
        // flag is set and read after the join, so it needs no lock.
        std::atomic<bool> done{false};
        UserChannel::SendResult result{};
        std::thread sender([&] {
            result = UserChannel::send(name, message, timeout, reply);
            done = true;
        });
        while (!done) {
            if (serve)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // processEvents returns at once when nothing is pending, so without this pause the
            // loop would spin.
            std::this_thread::sleep_for(2ms);
        }
        // The thread holds references to this function's locals and parameters, so it must end
        // before they do.
        sender.join();
        return result;
    }

    // Must name the same file the listener creates, since tests stat it, connect to it or occupy
    // it beforehand.
    std::string socketPath(const std::string &name = "voxaline") const
    {
        return m_runtime.toStdString() + "/" + UserChannel::socketFileName(name);
    }

    QTemporaryDir m_tmp;
    QString m_runtime;
    bool m_hadXdg = false;
    QByteArray m_oldXdg;
};

TEST_F(UserChannelTest, AMessageReachesTheListenerAndItsReplyComesBack)
{
    UserChannelListener listener;
    std::vector<QByteArray> got;
    listener.onMessage = [&](const QByteArray &m) {
        got.push_back(m);
        return QByteArray("ok:") + m.left(8);
    };
    ASSERT_TRUE(listener.listen("voxaline"));
    struct stat st {};
    ASSERT_EQ(::stat(socketPath().c_str(), &st), 0);
    // The mask strips the file type bits, leaving the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The longest message still accepted; one byte more is refused in
    // TooLongAMessageIsNeitherSentNorHeard.
    const QByteArray big(int(UserChannel::MaxMessage), 'x');
    // The explicit length 4 keeps the leading NUL byte, which shows that messages travel by length
    // and not as C strings. The reply to "one" is "ok:one", that to the big one "ok:" and eight x.
    for (const QByteArray &message : {QByteArray("one"), QByteArray("\0two", 4), big}) {
        QByteArray reply;
        EXPECT_EQ(sendServed(message, 2000ms, &reply), UserChannel::SendResult::Answered);
        EXPECT_EQ(reply, QByteArray("ok:") + message.left(8));
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1], QByteArray("\0two", 4));
    EXPECT_EQ(got[2], big);
    // Another name is another channel.
    EXPECT_EQ(sendServed("one", 100ms, nullptr, true, "dialer"),
              UserChannel::SendResult::NoListener);
}

TEST_F(UserChannelTest, ASenderGivesUpInTimeWhenNoOneListensOrAnswers)
{
    for (const bool listening : {false, true}) {
        UserChannelListener listener;
        int heard = 0;
        listener.onMessage = [&](const QByteArray &) {
            ++heard;
            return QByteArray("ok");
        };
        if (listening) {
            ASSERT_TRUE(listener.listen("voxaline"));
        }
        const auto start = Clock::now();
        // Nothing serves the listener: it hangs, as a stopped program does.
        const auto result = sendServed("show", 300ms, nullptr, false);
        const auto took = Clock::now() - start;
        EXPECT_EQ(result, listening ? UserChannel::SendResult::NoAnswer
                                    : UserChannel::SendResult::NoListener);
        // The lower bound holds without a listener too: the sender keeps trying for its whole 300
        // ms instead of failing at the first attempt. The upper bound leaves 500 ms for a busy
        // machine.
        EXPECT_GE(took, 290ms);
        EXPECT_LT(took, 800ms);
        // The message was left with it and is heard once it runs again.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(heard, listening ? 1 : 0);
    }
}

TEST_F(UserChannelTest, ALaterListenerIsFoundWhileTheSenderWaits)
{
    UserChannelListener listener;
    listener.onMessage = [](const QByteArray &) { return QByteArray("ok"); };
    std::atomic<bool> done{false};
    UserChannel::SendResult result{};
    std::thread sender([&] {
        result = UserChannel::send("voxaline", "show", 2000ms);
        done = true;
    });
    // Gives the sender time to start and find no socket, leaving most of its 2000 ms for noticing
    // the new one.
    std::this_thread::sleep_for(150ms);
    ASSERT_TRUE(listener.listen("voxaline"));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sender.join();
    EXPECT_EQ(result, UserChannel::SendResult::Answered);
}

TEST_F(UserChannelTest, TooLongAMessageIsNeitherSentNorHeard)
{
    UserChannelListener listener;
    int heard = 0;
    listener.onMessage = [&](const QByteArray &) {
        ++heard;
        return QByteArray("ok");
    };
    ASSERT_TRUE(listener.listen("voxaline"));
    EXPECT_EQ(sendServed(QByteArray(int(UserChannel::MaxMessage) + 1, 'x'), 300ms),
              UserChannel::SendResult::Failed);

    // A peer that sends one anyway is dropped with a line on stderr.
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socketPath();
    // Strictly less, because the copy below leaves out the terminating NUL; the zeroed address
    // supplies it and needs one byte for it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    // The kernel completes this from the listener's backlog, so it succeeds before any event is
    // pumped.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const std::string huge(UserChannel::MaxMessage + 100, 'y');
    // A SOCK_SEQPACKET send is one record, so it is queued whole or not at all, never in part.
    ASSERT_EQ(::send(fd, huge.data(), huge.size(), 0), ssize_t(huge.size()));
    testing::internal::CaptureStderr();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::string err = testing::internal::GetCapturedStderr();
    char c;
    // Zero means the peer closed. A reply would give 1 here, and a connection still open would
    // block the test.
    EXPECT_EQ(::recv(fd, &c, 1, 0), 0) << "the connection was closed without a reply";
    ::close(fd);
    EXPECT_EQ(heard, 0);
    EXPECT_NE(err.find("too long"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// What the kernel says of the peers one end sees: the listener's (this
// thread's) or the sender's (any other thread's). The other end sees a peer
// of this user.
class PeersSeenAs : public SocketPeers {
public:
    PeersSeenAs(bool byListener, std::optional<uid_t> uid) : m_byListener(byListener), m_uid(uid) {}
    // The descriptor is ignored; the calling thread alone tells which end is asking. With
    // byListener true and another uid, the listener's thread gets that uid and the sender's thread
    // gets this user's.
    std::optional<uid_t> peerUid(int) override
    {
        const bool listener = std::this_thread::get_id() == m_listenerThread;
        return listener == m_byListener ? m_uid : std::optional<uid_t>(geteuid());
    }

private:
    // Taken at construction, so the object must be made on the thread that pumps the listener's
    // events.
    const std::thread::id m_listenerThread = std::this_thread::get_id();
    const bool m_byListener;
    const std::optional<uid_t> m_uid;
};

TEST_F(UserChannelTest, OnlyAPeerOfThisUserIsHeardOrAnswered)
{
    struct Case {
        const char *what;
        bool byListener;
        std::optional<uid_t> uid;
        UserChannel::SendResult result;
    };
    const uid_t other = geteuid() + 1;
    // The two refusals look different to the sender: one by the listener shows only as a missing
    // answer, while its own refusal of the listener is a failure.
    const Case cases[] = {
        {"a sender of another user", true, other, UserChannel::SendResult::NoAnswer},
        {"a sender the kernel does not know", true, std::nullopt,
         UserChannel::SendResult::NoAnswer},
        {"a listener of another user", false, other, UserChannel::SendResult::Failed},
        {"a listener the kernel does not know", false, std::nullopt,
         UserChannel::SendResult::Failed},
    };
    UserChannelListener listener;
    int heard = 0;
    listener.onMessage = [&](const QByteArray &) {
        ++heard;
        return QByteArray("ok");
    };
    ASSERT_TRUE(listener.listen("voxaline"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PeersSeenAs peers(c.byListener, c.uid);
        // Declared after peers and so destroyed before it, which keeps the installed pointer from
        // outliving its object.
        ScopedInstall<SocketPeers> installed(&peers);
        QByteArray reply;
        EXPECT_EQ(sendServed("show", 1000ms, &reply), c.result);
        EXPECT_TRUE(reply.isEmpty());
        // This matters most in the last two cases: there the listener would accept the sender, so
        // silence means the sender checked its peer before handing over the message.
        EXPECT_EQ(heard, 0);
    }
    // The kernel's own word: this user on both ends.
    EXPECT_EQ(sendServed("show", 1000ms), UserChannel::SendResult::Answered);
    EXPECT_EQ(heard, 1);
}

TEST_F(UserChannelTest, ASocketLeftByAnEndedCopyIsReplacedAndNoOtherFile)
{
    {
        // A copy killed while it listened leaves its socket behind.
        const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = socketPath();
        std::memcpy(address.sun_path, path.c_str(), path.size());
        // Binding creates the socket file and closing the descriptor does not remove it. A plain
        // bind to the same path would then fail with EADDRINUSE.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }
    UserChannelListener second;
    second.onMessage = [](const QByteArray &) { return QByteArray("ok"); };
    ASSERT_TRUE(second.listen("voxaline"));
    EXPECT_EQ(sendServed("show", 1000ms), UserChannel::SendResult::Answered);

    // Something that is not a socket under that name is left alone.
    UserChannelListener third;
    const std::string other = socketPath("other");
    ::close(::open(other.c_str(), O_CREAT | O_WRONLY, 0600));
    EXPECT_FALSE(third.listen("other"));
    struct stat st {};
    EXPECT_EQ(::stat(other.c_str(), &st), 0);
    // Still a regular file, so it was not swapped for a socket.
    EXPECT_TRUE(S_ISREG(st.st_mode));

    // A listener that ends removes its socket.
    {
        UserChannelListener fourth;
        ASSERT_TRUE(fourth.listen("fourth"));
    }
    EXPECT_NE(::stat(socketPath("fourth").c_str(), &st), 0);
}

} // namespace
