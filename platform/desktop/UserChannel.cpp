/*
 * Passes one message and one reply between two processes of the same user over a SOCK_SEQPACKET
 * Unix socket, whose records keep their bounds, so one read takes one whole message. The sending
 * side blocks against a single deadline that covers connecting and waiting. The listening side
 * runs on Qt signals and takes a connection from accept to read, handler, reply and close. Both
 * sides find the socket in the folder that openLockFolder opens, derive its file name from the
 * same hash, and check the peer's uid before they exchange a message.
 */
#include "platform/desktop/UserChannel.h"

#include "platform/desktop/LinuxKernel.h"

#include <QCryptographicHash>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcChannel, "voxaline.channel")

using Clock = std::chrono::steady_clock;

// An open file descriptor that closes itself.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The socket's address through the opened folder, so that the address stays
// short whatever the folder's path and names exactly the folder that was
// checked.
bool addressIn(int folder, const std::string &name, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const std::string path =
        "/proc/self/fd/" + std::to_string(folder) + "/" + UserChannel::socketFileName(name);
    // sun_path holds 108 bytes on Linux, and the test leaves room for the closing NUL that the
    // memset supplied. With folder 12 the path takes 14 + 2 + 1 + 49 = 66 characters. The folder
    // must stay open until connect or bind has used the address.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    return true;
}

class KernelSocketPeers : public SocketPeers {
public:
    // An accepted socket reports the process that called connect; the connecting side's socket
    // reports the one that called listen.
    std::optional<uid_t> peerUid(int fd) override
    {
        ucred cred{};
        socklen_t length = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
            return std::nullopt;
        return cred.uid;
    }
};

bool peerIsThisUser(int fd)
{
    const std::optional<uid_t> uid = SocketPeers::current().peerUid(fd);
    return uid && *uid == geteuid();
}

int remainingMs(Clock::time_point deadline)
{
    // Rounded down to whole milliseconds and held at 0 once the deadline has passed: a negative
    // value would make poll wait without limit.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

void complain(const char *what)
{
    qCWarning(lcChannel, "%s", what);
}

} // namespace

SocketPeers::~SocketPeers() = default;

template <> SocketPeers &ServiceSlot<SocketPeers>::fallback()
{
    static KernelSocketPeers peers;
    return peers;
}

std::string UserChannel::socketFileName(const std::string &name)
{
    // Keeping 32 of the 64 hex digits makes the name 17 + 32 = 49 characters long whatever the
    // channel is called. Both ends must compute it the same way or they miss each other.
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return "voxaline-channel-" + hash.toStdString();
}

UserChannel::SendResult UserChannel::send(const std::string &name, const QByteArray &message,
                                          std::chrono::milliseconds timeout, QByteArray *reply)
{
    const auto deadline = Clock::now() + timeout;
    if (std::size_t(message.size()) > MaxMessage)
        return SendResult::Failed;
    DWORD error = 0;
    const Fd folder(LinuxKernel::openLockFolder(error));
    sockaddr_un address{};
    if (folder.get() < 0 || !addressIn(folder.get(), name, address))
        return SendResult::Failed;

    // The running copy may still be starting: a missing or refusing socket
    // is tried again until the deadline.
    Fd socket;
    for (;;) {
        socket.reset(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket.get() < 0)
            return SendResult::Failed;
        if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) ==
            0)
            break;
        const int why = errno;
        // ENOENT means that there is no socket file yet, ECONNREFUSED a file that nobody listens
        // on (left behind, or bound but not yet listening), and EAGAIN a full queue of waiting
        // connections.
        if (why != ENOENT && why != ECONNREFUSED && why != EAGAIN)
            return SendResult::Failed;
        if (remainingMs(deadline) == 0)
            return SendResult::NoListener;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!peerIsThisUser(socket.get()))
        return SendResult::Failed;
    // MSG_NOSIGNAL turns a listener that has already closed into an error here instead of a
    // SIGPIPE that would end the process.
    if (::send(socket.get(), message.constData(), std::size_t(message.size()), MSG_NOSIGNAL) !=
        ssize_t(message.size()))
        return SendResult::NoAnswer;

    for (;;) {
        pollfd p{socket.get(), POLLIN, 0};
        const int rc = ::poll(&p, 1, remainingMs(deadline));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return SendResult::NoAnswer;
        char buffer[MaxMessage];
        const ssize_t n = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // 0 means that the listener closed without replying, as it does when its handler returns
        // an empty array, so that case ends as NoAnswer too.
        if (n <= 0)
            return SendResult::NoAnswer;
        if (reply)
            *reply = QByteArray(buffer, qsizetype(n));
        return SendResult::Answered;
    }
}

UserChannelListener::UserChannelListener(QObject *parent) : QObject(parent) {}

UserChannelListener::~UserChannelListener()
{
    for (auto &[fd, peer] : m_peers)
        ::close(fd);
    m_peers.clear();
    m_notifier.reset();
    if (m_fd >= 0) {
        unlinkat(m_folder, m_file.c_str(), 0);
        ::close(m_folder);
        ::close(m_fd);
    }
}

bool UserChannelListener::listen(const std::string &name)
{
    if (m_fd >= 0)
        return false;
    DWORD error = 0;
    // Both descriptors stay in Fd objects until the last step has succeeded, so an early return
    // closes them and listen can be tried again.
    Fd folder(LinuxKernel::openLockFolder(error));
    sockaddr_un address{};
    if (folder.get() < 0 || !addressIn(folder.get(), name, address))
        return false;
    Fd socket(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return false;
    // Left behind by a copy that ended: whoever holds the lock owns the name.
    const std::string file = UserChannel::socketFileName(name);
    struct stat st {};
    // bind fails when the name exists, even if nobody listens on it. AT_SYMLINK_NOFOLLOW and
    // S_ISSOCK limit the removal to a socket itself: a link or an ordinary file stays and makes
    // bind fail.
    if (fstatat(folder.get(), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode))
        unlinkat(folder.get(), file.c_str(), 0);
    if (::bind(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return false;
    fchmodat(folder.get(), file.c_str(), 0600, 0);
    if (::listen(socket.get(), 16) != 0)
        return false;
    m_fd = socket.release();
    m_folder = folder.release();
    m_file = file;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { acceptPeers(); });
    return true;
}

void UserChannelListener::acceptPeers()
{
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!peerIsThisUser(fd)) {
            complain("dropped a connection from another user on the channel");
            ::close(fd);
            continue;
        }
        if (m_peers.size() >= MaxPeers) {
            complain("dropped a connection on the channel: too many at once");
            ::close(fd);
            continue;
        }
        // The descriptor is a fit key: the kernel does not hand out its number again while it is
        // open, and dropPeer erases the entry before closing it.
        Peer &peer = m_peers[fd];
        peer.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(peer.notifier.get(), &QSocketNotifier::activated, this,
                [this, fd] { readPeer(fd); });
        peer.timer = std::make_unique<QTimer>();
        peer.timer->setSingleShot(true);
        connect(peer.timer.get(), &QTimer::timeout, this, [this, fd] {
            complain("dropped a connection on the channel that sent nothing");
            dropPeer(fd);
        });
        peer.timer->start(PeerTimeout);
    }
}

void UserChannelListener::readPeer(int fd)
{
    // One byte more than allowed tells a message of exactly the limit from a longer one: 4096
    // bytes pass, 4097 fill the buffer and fail the size test, and 5000 are cut and set MSG_TRUNC.
    char buffer[UserChannel::MaxMessage + 1];
    iovec io{buffer, sizeof buffer};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    const ssize_t n = ::recvmsg(fd, &header, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    if (n <= 0) {
        dropPeer(fd); // gone without a word
        return;
    }
    if ((header.msg_flags & MSG_TRUNC) || std::size_t(n) > UserChannel::MaxMessage) {
        complain("dropped a message on the channel: too long");
        dropPeer(fd);
        return;
    }
    const QByteArray reply = onMessage ? onMessage(QByteArray(buffer, qsizetype(n))) : QByteArray();
    // The handler may have ended the listener's peers (it never deletes
    // the listener while it runs).
    if (!reply.isEmpty() && m_peers.count(fd))
        ::send(fd, reply.constData(), std::size_t(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    dropPeer(fd);
}

void UserChannelListener::dropPeer(int fd)
{
    const auto it = m_peers.find(fd);
    if (it == m_peers.end())
        return;
    // Switched off before the close, so that the event loop does not watch a closed number or one
    // given to a new connection.
    it->second.notifier->setEnabled(false);
    // Signals of the notifier and timer may be on their way: delete later.
    it->second.notifier.release()->deleteLater();
    it->second.timer->stop();
    it->second.timer.release()->deleteLater();
    m_peers.erase(it);
    ::close(fd);
}
