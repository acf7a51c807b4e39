#pragma once

#include "platform/ServiceSlot.h"

#include <QByteArray>
#include <QObject>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

// A local socket of this user's beside the program's lock (the same private
// folder), through which a copy of the program that starts while another
// runs talks to the running one. Each connection carries one message of at
// most MaxMessage bytes and one reply. Only peers of this user are heard:
// the folder is closed to others, and the listener checks each peer's uid.
namespace UserChannel {

inline constexpr std::size_t MaxMessage = 4096;

// The socket's file name for a channel name (the program's file name): a
// hash, so that any name fits into a socket address.
std::string socketFileName(const std::string &name);

enum class SendResult {
    Answered,   // the listener took the message and replied
    NoListener, // nobody listens under that name, up to the deadline
    NoAnswer,   // the listener took the connection but did not reply in time
    Failed,     // no private folder, a foreign peer, or the message too long
};

// Sends one message to the listener of name and waits for its reply, all
// within timeout (connections refused are tried again until then). Blocks
// the calling thread for at most timeout.
SendResult send(const std::string &name, const QByteArray &message,
                std::chrono::milliseconds timeout, QByteArray *reply = nullptr);

} // namespace UserChannel

// Who is at the other end of a connected local socket: the kernel's word
// (SO_PEERCRED) by default, a double in tests. Both ends of the channel ask
// it, and hear only a peer of this user. Any thread.
class SocketPeers : public ServiceSlot<SocketPeers> {
public:
    SocketPeers() = default;
    SocketPeers(const SocketPeers &) = delete;
    SocketPeers &operator=(const SocketPeers &) = delete;
    virtual ~SocketPeers();

    // The effective uid of the peer's process, or nothing when it is unknown.
    virtual std::optional<uid_t> peerUid(int fd) = 0;
};

template <> SocketPeers &ServiceSlot<SocketPeers>::fallback();

// The listening end, served by the Qt event loop of the thread it lives in.
class UserChannelListener : public QObject {
    Q_OBJECT
public:
    explicit UserChannelListener(QObject *parent = nullptr);
    ~UserChannelListener() override;

    // Listens under name; false when there is no private folder or the
    // socket cannot be made. Only the copy that holds the program's lock
    // may listen: a socket left by a copy that has ended is replaced. The
    // socket is removed when the listener goes.
    bool listen(const std::string &name);
    bool isListening() const { return m_fd >= 0; }

    // Each message from a peer of this user; what it returns is the reply
    // (nothing is sent back when it returns an empty array).
    std::function<QByteArray(const QByteArray &message)> onMessage;

    // How long a peer may take to send its message once connected.
    static constexpr std::chrono::milliseconds PeerTimeout{2000};
    // The most peers waiting at once; more are turned away.
    static constexpr std::size_t MaxPeers = 16;

private:
    struct Peer {
        std::unique_ptr<QSocketNotifier> notifier;
        std::unique_ptr<QTimer> timer;
    };
    void acceptPeers();
    void readPeer(int fd);
    void dropPeer(int fd);

    int m_fd = -1;
    int m_folder = -1; // where the socket is, while listening
    std::string m_file;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<int, Peer> m_peers;
};
