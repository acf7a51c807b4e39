#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class UserChannelListener;

// What a copy of the program that starts while another runs hands over to
// the running copy, through the per-user channel beside the lock.
struct HandOverMessage {
    enum Kind : quint8 {
        Show = 1,     // bring the keypad forward, unless it is hidden to a tray
        Dial = 2,     // bring the keypad forward and dial text
        Present = 3,  // bring the keypad to the front with the focus, hidden or not
        Unload = 4,   // end the running copy, as its tray menu's Unload does
        Settings = 5, // open the settings window
    };
    Kind kind = Show;
    QString text; // Dial: the characters to dial

    bool operator==(const HandOverMessage &) const = default;
};

// The messages on the wire: "VXL", the format's version, the kind, then the
// text in UTF-8. A message of another version, of an unknown kind, with
// text that is not UTF-8 or longer than the channel takes is not read.
namespace HandOverWire {
inline constexpr quint8 Version = 1;
inline constexpr quint8 Answer = 0x80; // the kind of the running copy's reply
QByteArray encode(const HandOverMessage &message);
// The message, or nothing with why set to a line that says what was wrong.
std::optional<HandOverMessage> decode(const QByteArray &bytes, QString *why = nullptr);
QByteArray answer();
} // namespace HandOverWire

// The running copy's end of the channel: the first copy listens under its
// program file name, so copies under other names keep to themselves.
class TInstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit TInstanceChannel(QObject *parent = nullptr);
    ~TInstanceChannel() override;

    bool listen(const std::string &name);
    bool isListening() const;

    // Handles one message as it came over the channel; returns the reply.
    // Anything that is not a message is dropped with one line on stderr.
    QByteArray receive(const QByteArray &bytes);

signals:
    // A second start asks for the keypad.
    void showRequested();
    // A second start asks for the keypad and for text to be dialled.
    void dialRequested(const QString &text);
    // A launcher's start asks for the keypad in front, even from the tray.
    void presentRequested();
    // Another copy asks the running one to end.
    void unloadRequested();
    // A second start asks for the settings window.
    void settingsRequested();

private:
    std::unique_ptr<UserChannelListener> m_listener;
};

// The running copy's channel, once a first copy listens; null otherwise.
extern TInstanceChannel *InstanceChannel;

// What this copy hands over when it turns out to be a second copy: Show
// unless the command line chose otherwise before start-up.
void setHandOverMessage(const HandOverMessage &message);
const HandOverMessage &handOverMessage();

// How long a second copy waits for the running copy to take its message:
// with its own start-up it ends well within a second even when the running
// copy is stopped. A message not answered in time still reaches a running
// copy that wakes up later.
inline constexpr std::chrono::milliseconds HandOverTimeout{350};
// Sends the hand-over message to the copy running under name; false, with a
// line on stderr, when none answered in time (the message may still reach it
// later) or the message is too long for the channel (a Dial text of more than
// MaxMessage - 5 bytes in UTF-8).
bool handOverToRunningCopy(const std::string &name,
                           std::chrono::milliseconds timeout = HandOverTimeout);
