#pragma once

#include <QByteArray>
#include <QList>
#include <cstdint>

class TStream;

// The binary window layout: a signature, then one component record.
//
//   record   = class name (short string), component name (short string, may be empty),
//              property entries, 0, child records, 0
//   property = name (short string, dotted path), value type byte, value
//
// docs/layout-format.md describes every value byte by byte.

// The first four bytes of every layout.
inline constexpr char LayoutSignature[4] = {'V', 'X', 'L', '1'};
// Component records nest no deeper than this below the root.
inline constexpr int LayoutMaxDepth = 64;

enum class LayoutValueType : uint8_t {
    False = 1,
    True = 2,
    Int8 = 3,
    Int16 = 4,
    Int32 = 5,
    Int64 = 6,
    Double = 7,
    String = 8,  // 4-byte length, UTF-8 bytes
    Ident = 9,   // length byte, identifier characters
    Binary = 10, // 4-byte count N, N bytes
    Set = 11,    // identifiers (length byte + characters), ended by a 0 byte
    Strings = 12 // 4-byte count, then that many strings as for String
};

bool isLayoutValueType(uint8_t type);

// One stored value, whatever its type. Strings are kept as their UTF-8 bytes
// so that a layout passes through unchanged even when they are not valid text.
struct LayoutValue {
    LayoutValueType type = LayoutValueType::False;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;        // String, Ident, Binary
    QList<QByteArray> items; // Set (identifiers), Strings (UTF-8)

    static LayoutValue boolean(bool value);
    // The narrowest integer type that holds the value.
    static LayoutValue number(qint64 value);
    static LayoutValue floating(double value);
    static LayoutValue string(const QByteArray &utf8);
    static LayoutValue ident(const QByteArray &name);
    static LayoutValue binary(const QByteArray &data);
    static LayoutValue set(const QList<QByteArray> &names);
    static LayoutValue strings(const QList<QByteArray> &utf8);

    bool isInteger() const;
    // Equal when they would be stored as the same bytes.
    bool operator==(const LayoutValue &other) const;
};

// The narrowest integer type for a value.
LayoutValueType narrowestIntType(qint64 value);

// An identifier: a letter or '_', then letters, digits and '_'.
inline bool isIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
inline bool isIdentChar(char c)
{
    return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isLayoutIdent(const char *data, qsizetype size);
inline bool isLayoutIdent(const QByteArray &name)
{
    return isLayoutIdent(name.constData(), name.size());
}
// Identifiers joined by '.', as property paths are.
bool isLayoutPath(const QByteArray &path);

// Reads the parts of a layout from a stream, never past the stream's end as it
// was when the decoder was made, and never allocating more than what is left.
// A short layout fails with EReadError "Stream read error", a malformed one with
// EReadError "Invalid stream format".
class LayoutDecoder {
public:
    explicit LayoutDecoder(TStream *stream);

    TStream *stream() const { return m_stream; }
    int64_t remaining();

    void readSignature();
    uint8_t readByte();
    uint32_t readCount();
    void readBytes(void *buffer, int64_t count);
    void skip(int64_t count);

    // A length byte and that many characters.
    QByteArray readShortString();
    QByteArray readClassName();
    QByteArray readComponentName();
    // A property name, or empty at the 0 byte that ends the properties.
    QByteArray readPropertyName();
    LayoutValueType readValueType();
    LayoutValue readValue(LayoutValueType type);
    void skipValue(LayoutValueType type);

private:
    QByteArray readIdentifier();
    QByteArray readLongString();

    TStream *m_stream;
    int64_t m_end;
};
