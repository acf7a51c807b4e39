// The text form of a layout tree.
#include "framework/authoring/LayoutText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Length of the valid UTF-8 sequence at p (at most n bytes there), or 0.
int utf8SequenceLength(const unsigned char *p, qsizetype n)
{
    // The first byte is read before n is looked at, so the caller must pass at least one byte.
    const unsigned char c = p[0];
    int length = 0;
    uint32_t cp = 0;
    // C0 and C1 could only begin a two-byte form of an ASCII character, so they are refused here
    // and the overlong test below needs to cover only lengths 3 and 4.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // This has to come before the loop: a sequence cut off by the end of the string gives 0
    // instead of a read past it.
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC,
        // and the result is 3.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    // The upper limit still matters for a first byte of F4, whose continuation bytes can take cp
    // as far as 0x13FFFF.
    return overlong || surrogate || cp > 0x10FFFF ? 0 : length;
}

// Works on bytes, not characters, so that a string which is not valid UTF-8 still gets a text form
// that loses nothing. Valid multi-byte characters stay readable, and the rest is escaped.
QByteArray quoted(const QByteArray &s)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out = "\"";
    const auto *p = reinterpret_cast<const unsigned char *>(s.constData());
    for (qsizetype i = 0; i < s.size();) {
        const unsigned char c = p[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else if (const int n = c >= 0x80 ? utf8SequenceLength(p + i, s.size() - i) : 0) {
            // The sequence is copied whole, and continue skips the single step at the end of the
            // loop because i has already moved past it.
            out.append(reinterpret_cast<const char *>(p + i), n);
            i += n;
            continue;
        } else {
            // Control bytes and bytes that are not UTF-8 text keep their value.
            out += "\\x";
            // There are always two digits, so byte 0x07 becomes \x07.
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        ++i;
    }
    out += '"';
    return out;
}

QByteArray doubleText(double value)
{
    // Infinities and NaNs have no decimal form, so their bit pattern is printed, which also keeps
    // a NaN's payload. Positive infinity becomes double_bits(0x7FF0000000000000).
    if (!std::isfinite(value)) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return "double_bits(0x" + QByteArray::number(qulonglong(bits), 16).toUpper() + ")";
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double. It
    // writes no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QByteArray text(buffer, result.ptr - buffer);
    // For example, 3.0 comes out as "3" and is completed to "3.0", while "1e+30" stays as it is.
    if (!text.contains('.') && !text.contains('e'))
        text += ".0"; // a number without these would read back as an integer
    return text;
}

QByteArray valueText(const LayoutValue &v, int indent)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray inner(indent + 4, ' ');
    switch (v.type) {
    case LayoutValueType::False:
        return "false";
    case LayoutValueType::True:
        return "true";
    case LayoutValueType::Int8:
    case LayoutValueType::Int16:
    case LayoutValueType::Int32:
    case LayoutValueType::Int64: {
        const QByteArray digits = QByteArray::number(v.integer);
        // A bare number is printed only when the type can be worked out again from the value. Any
        // other width is named, as in int32(5) for a 5 stored wider than it needs.
        if (narrowestIntType(v.integer) == v.type)
            return digits;
        static const char *const names[] = {"int8", "int16", "int32", "int64"};
        // The index relies on the four integer types being declared consecutively, in the order of
        // names.
        return QByteArray(names[int(v.type) - int(LayoutValueType::Int8)]) + '(' + digits + ')';
    }
    case LayoutValueType::Double:
        return doubleText(v.real);
    case LayoutValueType::String:
        return quoted(v.bytes);
    case LayoutValueType::Ident:
        // Printed bare, these two identifiers could not be told from the boolean values above.
        if (v.bytes == "true" || v.bytes == "false")
            return "ident(" + v.bytes + ')';
        return v.bytes;
    case LayoutValueType::Binary: {
        constexpr qsizetype perLine = 16;
        QByteArray out = "hex(";
        // Up to 16 bytes stay on one line. With 17, the first 16 go on one indented line, the last
        // on a second, and the closing bracket on its own line.
        const bool multiLine = v.bytes.size() > perLine;
        for (qsizetype i = 0; i < v.bytes.size(); ++i) {
            if (multiLine && i % perLine == 0)
                out += '\n' + inner;
            else if (i > 0)
                out += ' ';
            const auto c = static_cast<unsigned char>(v.bytes[i]);
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        if (multiLine)
            out += '\n' + QByteArray(indent, ' ');
        return out + ')';
    }
    case LayoutValueType::Set: {
        QByteArray out = "[";
        for (qsizetype i = 0; i < v.items.size(); ++i)
            out += (i ? ", " : "") + v.items[i];
        return out + ']';
    }
    case LayoutValueType::Strings: {
        if (v.items.isEmpty())
            return "()";
        QByteArray out = "(";
        for (const QByteArray &s : v.items)
            out += '\n' + inner + quoted(s);
        return out + '\n' + QByteArray(indent, ' ') + ')';
    }
    }
    // Reached only by a type that matches none of the cases, since each of them returns.
    return {};
}

// Appends the node to out and calls itself for the children, each level four spaces further in.
void printNode(QByteArray &out, const LayoutNode &node, int indent)
{
    const QByteArray pad(indent, ' ');
    out += pad + node.className;
    if (!node.name.isEmpty())
        out += ' ' + node.name;
    out += " {\n";
    // Values get the property's own indentation, so the lines of a wrapped value sit four spaces
    // deeper and its closing bracket lines up with the property name.
    for (const LayoutProperty &p : node.properties)
        out += pad + "    " + p.name + " = " + valueText(p.value, indent + 4) + '\n';
    for (size_t i = 0; i < node.children.size(); ++i) {
        // A blank line goes before each child, except a first child that has no properties above
        // it.
        if (i > 0 || !node.properties.empty())
            out += '\n';
        printNode(out, node.children[i], indent + 4);
    }
    out += pad + "}\n";
}

} // namespace

QByteArray layoutToText(const LayoutNode &root)
{
    QByteArray out;
    printNode(out, root, 0);
    return out;
}
