/*
 * Turns hand-over messages into bytes and back, and carries them from a second copy of the program
 * to the running one. On the sending side one pending message is kept for the process;
 * handOverToRunningCopy encodes it, sends it and checks the reply. On the running side the
 * listener passes incoming bytes to receive, which decodes them, emits the matching signal and
 * returns the answer. Both sides build that answer with the same function, so a hand-over succeeds
 * only on an exact match.
 */
#include "desktop/InstanceChannel.h"

#include "platform/desktop/UserChannel.h"

#include <QLoggingCategory>
#include <QStringDecoder>

// Just1_32_Initialization sets this only after listen has succeeded; Just1_32_Finalization deletes
// the object and puts null back.
TInstanceChannel *InstanceChannel = nullptr;

namespace {

Q_LOGGING_CATEGORY(lcChannel, "voxaline.channel")

constexpr char Magic[] = {'V', 'X', 'L'};
// Must match what header() writes: three magic bytes, one version byte and one kind byte make 5.
// decode takes everything after them as text.
constexpr qsizetype HeaderSize = 5; // magic, version, kind

// Built on first use, so it holds a Show message with no text until setHandOverMessage replaces
// it.
HandOverMessage &pendingHandOver()
{
    static HandOverMessage message;
    return message;
}

QString kindName(HandOverMessage::Kind kind)
{
    switch (kind) {
    case HandOverMessage::Show:
        return QStringLiteral("Show");
    case HandOverMessage::Dial:
        return QStringLiteral("Dial");
    case HandOverMessage::Present:
        return QStringLiteral("Present");
    case HandOverMessage::Unload:
        return QStringLiteral("Unload");
    case HandOverMessage::Settings:
        return QStringLiteral("Settings");
    }
    return QString::number(kind);
}

// A Show header is the bytes 56 58 4C 01 01 in hexadecimal; an answer differs only in its last
// byte, 80.
QByteArray header(quint8 kind)
{
    QByteArray bytes(Magic, sizeof Magic);
    bytes.append(char(HandOverWire::Version));
    bytes.append(char(kind));
    return bytes;
}

} // namespace

QByteArray HandOverWire::encode(const HandOverMessage &message)
{
    QByteArray bytes = header(message.kind);
    // Text set on another kind is left out, because decode refuses such a message. Dial with "12"
    // gives 5 + 2 = 7 bytes.
    if (message.kind == HandOverMessage::Dial)
        bytes += message.text.toUtf8();
    return bytes;
}

QByteArray HandOverWire::answer()
{
    return header(Answer);
}

std::optional<HandOverMessage> HandOverWire::decode(const QByteArray &bytes, QString *why)
{
    const auto refuse = [why](const QString &reason) -> std::optional<HandOverMessage> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // The length test comes first because the reads of bytes[3] and bytes[4] below rely on it.
    if (bytes.size() < HeaderSize || !bytes.startsWith(QByteArray(Magic, sizeof Magic)))
        return refuse(QStringLiteral("not a message of this program"));
    if (quint8(bytes[3]) != Version)
        return refuse(
            QStringLiteral("a message of version %1, not %2").arg(quint8(bytes[3])).arg(Version));
    if (std::size_t(bytes.size()) > UserChannel::MaxMessage)
        return refuse(QStringLiteral("a message that is too long"));
    HandOverMessage message;
    const QByteArray rest = bytes.mid(HeaderSize);
    switch (quint8(bytes[4])) {
    case HandOverMessage::Show:
    case HandOverMessage::Present:
    case HandOverMessage::Unload:
    case HandOverMessage::Settings: {
        const auto kind = HandOverMessage::Kind(quint8(bytes[4]));
        if (!rest.isEmpty())
            return refuse(QStringLiteral("a %1 message with text").arg(kindName(kind)));
        message.kind = kind;
        return message;
    }
    case HandOverMessage::Dial: {
        // Stateless makes a character cut off at the end count as an error instead of being held
        // for a later call. The assignment to text does the decoding, so hasError must be asked
        // after it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        message.text = utf8(rest);
        if (utf8.hasError())
            return refuse(QStringLiteral("a Dial message whose text is not UTF-8"));
        message.kind = HandOverMessage::Dial;
        return message;
    }
    // An answer's kind, 0x80, ends here too and is refused as unknown kind 128, so a reply can't
    // pass for a request.
    default:
        return refuse(QStringLiteral("a message of unknown kind %1").arg(quint8(bytes[4])));
    }
}

TInstanceChannel::TInstanceChannel(QObject *parent)
    : QObject(parent), m_listener(std::make_unique<UserChannelListener>())
{
    m_listener->onMessage = [this](const QByteArray &bytes) { return receive(bytes); };
}

// Defined here because the header only forward-declares UserChannelListener, and unique_ptr needs
// the complete type to delete it.
TInstanceChannel::~TInstanceChannel() = default;

bool TInstanceChannel::listen(const std::string &name)
{
    return m_listener->listen(name);
}

bool TInstanceChannel::isListening() const
{
    return m_listener->isListening();
}

QByteArray TInstanceChannel::receive(const QByteArray &bytes)
{
    QString why;
    const auto message = HandOverWire::decode(bytes, &why);
    // The empty result differs from answer(), so the sender can't take a dropped message for a
    // handled one.
    if (!message) {
        qCWarning(lcChannel, "dropped %s on the channel", qUtf8Printable(why));
        return {};
    }
    // The answer goes back once the message is handled: an unload has then
    // only the loop's end and the clean-up ahead of it.
    switch (message->kind) {
    case HandOverMessage::Show:
        emit showRequested();
        break;
    case HandOverMessage::Dial:
        emit dialRequested(message->text);
        break;
    case HandOverMessage::Present:
        emit presentRequested();
        break;
    case HandOverMessage::Unload:
        emit unloadRequested();
        break;
    case HandOverMessage::Settings:
        emit settingsRequested();
        break;
    }
    return HandOverWire::answer();
}

void setHandOverMessage(const HandOverMessage &message)
{
    pendingHandOver() = message;
}

const HandOverMessage &handOverMessage()
{
    return pendingHandOver();
}

bool handOverToRunningCopy(const std::string &name, std::chrono::milliseconds timeout)
{
    const QByteArray message = HandOverWire::encode(handOverMessage());
    // The limit covers header and text together, hence the subtraction in the warning. decode
    // applies the same limit on the other side.
    if (std::size_t(message.size()) > UserChannel::MaxMessage) {
        qCWarning(lcChannel, "too long to hand over to the running copy (%zu bytes at most)",
                  std::size_t(UserChannel::MaxMessage - HeaderSize));
        return false;
    }
    QByteArray reply;
    const auto result = UserChannel::send(name, message, timeout, &reply);
    // Any reply is not enough: one with a different version byte fails the comparison and counts
    // as no answer.
    if (result == UserChannel::SendResult::Answered && reply == HandOverWire::answer())
        return true;
    qCWarning(lcChannel, "the running copy did not answer");
    return false;
}
