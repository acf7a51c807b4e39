/*
 * Decodes the binary window layout piece by piece and supplies the values and name rules that go
 * with it. LayoutDecoder holds a stream and the end it had at construction, and its reads and
 * skips come down to readBytes and skip, which check the bytes left before they move. The stream's
 * position is the only progress kept, so a caller has to ask for the parts in the order they are
 * stored: signature, names, then a value type followed at once by readValue or skipValue for that
 * type. Data cut short and data that breaks the format fail through two separate helpers, so the
 * two messages stay distinct.
 */
#include "framework/layout/LayoutFormat.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Stream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void failRead()
{
    throw EReadError(QString::fromLatin1(Msg::ReadError));
}

[[noreturn]] void failFormat()
{
    throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
}

// Gathers the bytes in an unsigned type, lowest byte first, so no shift touches a sign bit, and
// converts only at the end. As int16_t the bytes FE FF become 0xFFFE and so -2. The result does
// not depend on the byte order of the machine.
template <class T> T fromLittleEndian(const unsigned char *p)
{
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= U(p[i]) << (8 * i);
    return static_cast<T>(v);
}

// A value of a type that holds bytes, or one that holds a list of them.
LayoutValue withBytes(LayoutValueType type, const QByteArray &bytes)
{
    LayoutValue v;
    v.type = type;
    v.bytes = bytes;
    return v;
}

LayoutValue withItems(LayoutValueType type, const QList<QByteArray> &items)
{
    LayoutValue v;
    v.type = type;
    v.items = items;
    return v;
}

} // namespace

// Relies on the enumerators running without a gap from False (1) to Strings (12), so 0 and 13 are
// refused. A type added after Strings must move the upper bound here.
bool isLayoutValueType(uint8_t type)
{
    return type >= uint8_t(LayoutValueType::False) && type <= uint8_t(LayoutValueType::Strings);
}

LayoutValue LayoutValue::boolean(bool value)
{
    LayoutValue v;
    v.type = value ? LayoutValueType::True : LayoutValueType::False;
    return v;
}

LayoutValue LayoutValue::number(qint64 value)
{
    LayoutValue v;
    // The type follows from the value alone, so two equal numbers made here also compare equal.
    v.type = narrowestIntType(value);
    v.integer = value;
    return v;
}

LayoutValue LayoutValue::floating(double value)
{
    LayoutValue v;
    v.type = LayoutValueType::Double;
    v.real = value;
    return v;
}

LayoutValue LayoutValue::string(const QByteArray &utf8)
{
    return withBytes(LayoutValueType::String, utf8);
}

LayoutValue LayoutValue::ident(const QByteArray &name)
{
    return withBytes(LayoutValueType::Ident, name);
}

LayoutValue LayoutValue::binary(const QByteArray &data)
{
    return withBytes(LayoutValueType::Binary, data);
}

LayoutValue LayoutValue::set(const QList<QByteArray> &names)
{
    return withItems(LayoutValueType::Set, names);
}

LayoutValue LayoutValue::strings(const QList<QByteArray> &utf8)
{
    return withItems(LayoutValueType::Strings, utf8);
}

bool LayoutValue::isInteger() const
{
    return type == LayoutValueType::Int8 || type == LayoutValueType::Int16 ||
           type == LayoutValueType::Int32 || type == LayoutValueType::Int64;
}

bool LayoutValue::operator==(const LayoutValue &other) const
{
    // Types are compared first because the type byte is stored too: 5 as Int8 differs from 5 as
    // Int16. After that only the field the type uses counts, and the others are ignored.
    if (type != other.type)
        return false;
    switch (type) {
    case LayoutValueType::False:
    case LayoutValueType::True:
        return true;
    case LayoutValueType::Int8:
    case LayoutValueType::Int16:
    case LayoutValueType::Int32:
    case LayoutValueType::Int64:
        return integer == other.integer;
    case LayoutValueType::Double:
        // Bit for bit, as stored: -0.0 differs from 0.0 and a NaN equals itself.
        return std::memcmp(&real, &other.real, sizeof real) == 0;
    case LayoutValueType::String:
    case LayoutValueType::Ident:
    case LayoutValueType::Binary:
        return bytes == other.bytes;
    case LayoutValueType::Set:
    case LayoutValueType::Strings:
        return items == other.items;
    }
    return false;
}

// Tries the ranges from the smallest up, both ends included: 127 and -128 give Int8, while 128 and
// -129 give Int16.
LayoutValueType narrowestIntType(qint64 value)
{
    if (value >= std::numeric_limits<int8_t>::min() && value <= std::numeric_limits<int8_t>::max())
        return LayoutValueType::Int8;
    if (value >= std::numeric_limits<int16_t>::min() &&
        value <= std::numeric_limits<int16_t>::max())
        return LayoutValueType::Int16;
    if (value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max())
        return LayoutValueType::Int32;
    return LayoutValueType::Int64;
}

bool isLayoutIdent(const char *data, qsizetype size)
{
    if (size <= 0 || !isIdentStart(data[0]))
        return false;
    for (qsizetype i = 1; i < size; ++i)
        if (!isIdentChar(data[i]))
            return false;
    return true;
}

// Checks each piece between dots as an identifier. For "Font.Name" the pieces are bytes 0 to 3 and
// 5 to 8. An empty path, a leading or trailing dot and two dots in a row all leave a piece of size
// 0, which isLayoutIdent refuses.
bool isLayoutPath(const QByteArray &path)
{
    qsizetype start = 0;
    while (true) {
        qsizetype dot = path.indexOf('.', start);
        const qsizetype end = dot < 0 ? path.size() : dot;
        if (!isLayoutIdent(path.constData() + start, end - start))
            return false;
        if (dot < 0)
            return true;
        start = dot + 1;
    }
}

// --- LayoutDecoder ---

LayoutDecoder::LayoutDecoder(TStream *stream) : m_stream(stream), m_end(stream->Size()) {}

int64_t LayoutDecoder::remaining()
{
    const int64_t pos = m_stream->Position();
    // A position outside the layout counts as nothing left, so callers never see a negative
    // number.
    return pos < 0 || pos > m_end ? 0 : m_end - pos;
}

void LayoutDecoder::readBytes(void *buffer, int64_t count)
{
    // Checked before the stream is touched, so a read that does not fit leaves the position where
    // it was.
    if (count < 0 || count > remaining())
        failRead();
    m_stream->ReadBuffer(buffer, count);
}

void LayoutDecoder::skip(int64_t count)
{
    if (count < 0 || count > remaining())
        failRead();
    m_stream->Seek(count, TSeekOrigin::soCurrent);
}

void LayoutDecoder::readSignature()
{
    // Foreign data is a format error; the start of a layout cut short is a read error.
    char sig[sizeof LayoutSignature];
    // Compares only the bytes that are there. "VX" alone matches so far and ends as a read error,
    // "AB" is a format error at once, and an empty stream is a read error.
    const int64_t have = std::min<int64_t>(remaining(), sizeof sig);
    readBytes(sig, have);
    if (std::memcmp(sig, LayoutSignature, size_t(have)) != 0)
        failFormat();
    if (have < int64_t(sizeof sig))
        failRead();
}

uint8_t LayoutDecoder::readByte()
{
    unsigned char b = 0;
    readBytes(&b, 1);
    return b;
}

uint32_t LayoutDecoder::readCount()
{
    unsigned char b[4];
    readBytes(b, 4);
    return fromLittleEndian<uint32_t>(b);
}

QByteArray LayoutDecoder::readShortString()
{
    const uint8_t length = readByte();
    // Allocated before the bytes are known to be there, which a one-byte length keeps to 255 at
    // most.
    QByteArray s(length, Qt::Uninitialized);
    readBytes(s.data(), length);
    return s;
}

QByteArray LayoutDecoder::readIdentifier()
{
    QByteArray s = readShortString();
    if (!isLayoutIdent(s))
        failFormat();
    return s;
}

QByteArray LayoutDecoder::readClassName()
{
    return readIdentifier();
}

// Unlike a class name this may be empty, since a component need not have a name.
QByteArray LayoutDecoder::readComponentName()
{
    QByteArray s = readShortString();
    if (!s.isEmpty() && !isLayoutIdent(s))
        failFormat();
    return s;
}

QByteArray LayoutDecoder::readPropertyName()
{
    QByteArray s = readShortString();
    if (!s.isEmpty() && !isLayoutPath(s))
        failFormat();
    return s;
}

LayoutValueType LayoutDecoder::readValueType()
{
    const uint8_t type = readByte();
    // Checked before the cast, so the switches in readValue and skipValue only meet types they
    // handle.
    if (!isLayoutValueType(type))
        failFormat();
    return LayoutValueType(type);
}

QByteArray LayoutDecoder::readLongString()
{
    const uint32_t length = readCount();
    if (length > remaining())
        failRead(); // before allocating anything of that size
    QByteArray s(qsizetype(length), Qt::Uninitialized);
    readBytes(s.data(), length);
    return s;
}

// Expects the type byte to be consumed already and leaves the stream just behind the value. Only
// the field belonging to the type is filled; False and True have no bytes of their own.
LayoutValue LayoutDecoder::readValue(LayoutValueType type)
{
    LayoutValue v;
    v.type = type;
    unsigned char b[8];
    switch (type) {
    case LayoutValueType::False:
    case LayoutValueType::True:
        break;
    case LayoutValueType::Int8:
        readBytes(b, 1);
        // Decoding through the signed type of the stored width extends the sign: the byte FF
        // becomes -1, not 255.
        v.integer = fromLittleEndian<int8_t>(b);
        break;
    case LayoutValueType::Int16:
        readBytes(b, 2);
        v.integer = fromLittleEndian<int16_t>(b);
        break;
    case LayoutValueType::Int32:
        readBytes(b, 4);
        v.integer = fromLittleEndian<int32_t>(b);
        break;
    case LayoutValueType::Int64:
        readBytes(b, 8);
        v.integer = fromLittleEndian<int64_t>(b);
        break;
    case LayoutValueType::Double: {
        readBytes(b, 8);
        const uint64_t bits = fromLittleEndian<uint64_t>(b);
        // Copies the bit pattern, so a NaN or -0.0 arrives exactly as stored.
        std::memcpy(&v.real, &bits, sizeof bits);
        break;
    }
    case LayoutValueType::String:
    case LayoutValueType::Binary:
        v.bytes = readLongString();
        break;
    case LayoutValueType::Ident:
        v.bytes = readIdentifier();
        break;
    case LayoutValueType::Set:
        // Each element takes at least two bytes, so the loop ends with the data.
        while (true) {
            QByteArray name = readShortString();
            if (name.isEmpty())
                break;
            if (!isLayoutIdent(name))
                failFormat();
            v.items.append(std::move(name));
        }
        break;
    case LayoutValueType::Strings: {
        const uint32_t count = readCount();
        // Bounds the loop before it starts: with 10 bytes left, a count above 2 is refused.
        // Whether each string really fits is still checked by readLongString.
        if (count > remaining() / 4)
            failRead(); // each string needs at least its 4-byte length
        for (uint32_t i = 0; i < count; ++i)
            v.items.append(readLongString());
        break;
    }
    }
    return v;
}

// Moves past a value by its lengths alone, without building it or looking at its characters. For a
// well-formed value it ends where readValue would, so a new value type needs a case in both.
void LayoutDecoder::skipValue(LayoutValueType type)
{
    switch (type) {
    case LayoutValueType::False:
    case LayoutValueType::True:
        break;
    case LayoutValueType::Int8:
        skip(1);
        break;
    case LayoutValueType::Int16:
        skip(2);
        break;
    case LayoutValueType::Int32:
        skip(4);
        break;
    case LayoutValueType::Int64:
    case LayoutValueType::Double:
        skip(8);
        break;
    case LayoutValueType::String:
    case LayoutValueType::Binary:
        skip(readCount());
        break;
    case LayoutValueType::Ident:
        skip(readByte());
        break;
    case LayoutValueType::Set:
        // The 0 byte that ends the set is consumed by the loop condition, leaving the stream at
        // whatever follows the value.
        while (const uint8_t length = readByte())
            skip(length);
        break;
    case LayoutValueType::Strings: {
        const uint32_t count = readCount();
        if (count > remaining() / 4)
            failRead();
        for (uint32_t i = 0; i < count; ++i)
            skip(readCount());
        break;
    }
    }
}
