#include "framework/authoring/LayoutEncoder.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Stream.h"

#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

[[noreturn]] void failWrite()
{
    throw EWriteError(QString::fromLatin1(Msg::WriteError));
}

} // namespace

void LayoutEncoder::writeSignature()
{
    writeBytes(LayoutSignature, sizeof LayoutSignature);
}

void LayoutEncoder::writeByte(uint8_t value)
{
    writeBytes(&value, 1);
}

void LayoutEncoder::writeCount(int64_t count)
{
    if (count < 0 || count > int64_t(std::numeric_limits<uint32_t>::max()))
        failWrite();
    unsigned char b[4];
    qToLittleEndian(uint32_t(count), b);
    writeBytes(b, 4);
}

void LayoutEncoder::writeBytes(const void *data, int64_t count)
{
    m_stream->WriteBuffer(data, count);
}

void LayoutEncoder::writeShortString(const QByteArray &text)
{
    if (text.size() > 255)
        failWrite();
    writeByte(uint8_t(text.size()));
    writeBytes(text.constData(), text.size());
}

void LayoutEncoder::writeBinary(const void *data, int64_t count)
{
    writeByte(uint8_t(LayoutValueType::Binary));
    writeCount(count);
    writeBytes(data, count);
}

void LayoutEncoder::writeValue(const LayoutValue &value)
{
    writeByte(uint8_t(value.type));
    unsigned char b[8];
    switch (value.type) {
    case LayoutValueType::False:
    case LayoutValueType::True:
        break;
    case LayoutValueType::Int8:
        qToLittleEndian(int8_t(value.integer), b);
        writeBytes(b, 1);
        break;
    case LayoutValueType::Int16:
        qToLittleEndian(int16_t(value.integer), b);
        writeBytes(b, 2);
        break;
    case LayoutValueType::Int32:
        qToLittleEndian(int32_t(value.integer), b);
        writeBytes(b, 4);
        break;
    case LayoutValueType::Int64:
        qToLittleEndian(int64_t(value.integer), b);
        writeBytes(b, 8);
        break;
    case LayoutValueType::Double: {
        uint64_t bits = 0;
        std::memcpy(&bits, &value.real, sizeof bits);
        qToLittleEndian(bits, b);
        writeBytes(b, 8);
        break;
    }
    case LayoutValueType::String:
    case LayoutValueType::Binary:
        writeCount(value.bytes.size());
        writeBytes(value.bytes.constData(), value.bytes.size());
        break;
    case LayoutValueType::Ident:
        writeShortString(value.bytes);
        break;
    case LayoutValueType::Set:
        for (const QByteArray &name : value.items) {
            if (name.isEmpty())
                failWrite(); // an empty name would end the set early
            writeShortString(name);
        }
        writeByte(0);
        break;
    case LayoutValueType::Strings:
        writeCount(value.items.size());
        for (const QByteArray &s : value.items) {
            writeCount(s.size());
            writeBytes(s.constData(), s.size());
        }
        break;
    }
}
