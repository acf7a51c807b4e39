/*
 * Converts a tree of layout components between a binary form and an editable text form, with
 * LayoutNode as the meeting point of both. Binary data is read and written by recursive functions
 * that share one record order. Printing picks for each value a spelling from which TextParser gets
 * back the same type, so the printer and the parser must change together. The parser makes a
 * single forward pass, sharing a position and a line number among its methods, and its first error
 * ends the parse with an exception. Values may also pull in files from the layout's own folder.
 */
#include "framework/LayoutText.h"
#include "framework/MemoryStream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// --- binary form ---

namespace {

// Reads what follows a class name: the component's name, its properties up to an empty name, then
// its children up to an empty class name. The caller has already read the class name, since an
// empty one is how a list of children ends.
void readNodeBody(LayoutDecoder &in, LayoutNode &node, int depth)
{
    node.name = in.readComponentName();
    while (true) {
        QByteArray name = in.readPropertyName();
        if (name.isEmpty())
            break;
        const LayoutValueType type = in.readValueType();
        // The last member is the source line, 0 here because the binary form carries none.
        node.properties.push_back({std::move(name), in.readValue(type), 0});
    }
    while (true) {
        QByteArray className = in.readShortString();
        if (className.isEmpty())
            break;
        // The root has depth 0, so LayoutMaxDepth levels may lie below it, the same bound as in
        // parseComponent. It also limits how deep damaged data can drive this recursion.
        if (!isLayoutIdent(className) || depth + 1 > LayoutMaxDepth)
            throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
        LayoutNode child;
        child.className = std::move(className);
        readNodeBody(in, child, depth + 1);
        node.children.push_back(std::move(child));
    }
}

// Mirrors readNodeBody. The two zero bytes are empty short strings that end the property list and
// the child list, so neither a property name nor a child's class name may be empty.
void writeNode(LayoutEncoder &out, const LayoutNode &node)
{
    out.writeShortString(node.className);
    out.writeShortString(node.name);
    for (const LayoutProperty &p : node.properties) {
        out.writeShortString(p.name);
        out.writeValue(p.value);
    }
    out.writeByte(0);
    for (const LayoutNode &child : node.children)
        writeNode(out, child);
    out.writeByte(0);
}

} // namespace

// Throws on malformed data. errorOffset may be null and is written only on failure, with the
// position the stream had reached by then.
LayoutNode layoutFromBinary(const QByteArray &data, qint64 *errorOffset)
{
    TMemoryStream stream;
    stream.WriteBuffer(data.constData(), data.size());
    // Writing left the position at the end; decoding has to start at the first byte.
    stream.SetPosition(0);
    LayoutDecoder in(&stream);
    try {
        in.readSignature();
        LayoutNode root;
        root.className = in.readClassName();
        readNodeBody(in, root, 0);
        // Bytes left over after the root's closing zero make the whole input invalid.
        if (in.remaining() != 0)
            throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
        return root;
    } catch (const Exception &) {
        if (errorOffset)
            *errorOffset = stream.Position();
        throw;
    }
}

QByteArray layoutToBinary(const LayoutNode &root)
{
    TMemoryStream stream;
    LayoutEncoder out(&stream);
    out.writeSignature();
    writeNode(out, root);
    // Copies the bytes, because the stream and its memory end with this function.
    return QByteArray(static_cast<const char *>(stream.Memory()), qsizetype(stream.Size()));
}

// --- printing ---

namespace {

// Length of the valid UTF-8 sequence at p (at most n bytes there), or 0.
int utf8SequenceLength(const unsigned char *p, qsizetype n)
{
    // The lead byte gives the length and the top bits of the code point. C0 and C1 could only
    // begin overlong forms, and F5 and above lie beyond Unicode, so they count as invalid, as does
    // a stray continuation byte.
    const unsigned char c = p[0];
    int length = 0;
    uint32_t cp = 0;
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
    if (n < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, ED A0 80 to the
    // surrogate D800, and F4 90 80 80 to 110000, past the last code point.
    const bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    return overlong || surrogate || cp > 0x10FFFF ? 0 : length;
}

// Writes the bytes as a one-line string literal that parseString turns back into the same bytes.
// Line ends must be escaped, since the parser takes a raw one for a missing closing quote.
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
            // A valid multi-byte character is copied whole and skipped by its length; an invalid
            // byte falls through to the \x form alone, and the scan resumes at the byte after it.
            out += char(c);
        } else if (const int n = c >= 0x80 ? utf8SequenceLength(p + i, s.size() - i) : 0) {
            out.append(reinterpret_cast<const char *>(p + i), n);
            i += n;
            continue;
        } else {
            // Control bytes and bytes that are not UTF-8 text keep their value.
            out += "\\x";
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
    // Infinities and NaNs have no spelling the number parser accepts, so their bit pattern is
    // printed instead; positive infinity becomes double_bits(0x7FF0000000000000). This also keeps
    // a NaN's payload.
    if (!std::isfinite(value)) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return "double_bits(0x" + QByteArray::number(qulonglong(bits), 16).toUpper() + ")";
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as exactly this
    // double. 100.0 comes out as "100" and needs the suffix below, while 1e+30 already shows what
    // it is.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QByteArray text(buffer, result.ptr - buffer);
    if (!text.contains('.') && !text.contains('e'))
        text += ".0"; // a number without these would read back as an integer
    return text;
}

// Returns the text of a value without a final line end. indent is the column of the property's own
// line: continued lines sit four deeper, and the closing bracket returns to that column.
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
        // A plain number stands for its narrowest type. A value stored wider names its width, as
        // in int32(5), or reading the text back would shrink it.
        if (narrowestIntType(v.integer) == v.type)
            return digits;
        static const char *const names[] = {"int8", "int16", "int32", "int64"};
        // The names are indexed by distance from Int8, so the four integer types must stay
        // consecutive and in this order in the enumeration.
        return QByteArray(names[int(v.type) - int(LayoutValueType::Int8)]) + '(' + digits + ')';
    }
    case LayoutValueType::Double:
        return doubleText(v.real);
    case LayoutValueType::String:
        return quoted(v.bytes);
    case LayoutValueType::Ident:
        // A bare true or false would be read as a boolean, so an identifier spelled that way is
        // wrapped.
        if (v.bytes == "true" || v.bytes == "false")
            return "ident(" + v.bytes + ')';
        return v.bytes;
    case LayoutValueType::Binary: {
        constexpr qsizetype perLine = 16;
        QByteArray out = "hex(";
        // Up to 16 bytes stay on the property's line; with 17 all of them move to lines of their
        // own, 16 and then 1.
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
    // Reached only when type holds none of the enumerators above.
    return {};
}

void printNode(QByteArray &out, const LayoutNode &node, int indent)
{
    const QByteArray pad(indent, ' ');
    out += pad + node.className;
    if (!node.name.isEmpty())
        out += ' ' + node.name;
    out += " {\n";
    for (const LayoutProperty &p : node.properties)
        out += pad + "    " + p.name + " = " + valueText(p.value, indent + 4) + '\n';
    for (size_t i = 0; i < node.children.size(); ++i) {
        // A blank line sets each child apart from what precedes it, but none follows the opening
        // brace directly.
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

// --- parsing ---

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns the digit's value from 0 to 15, or -1 for any other character, which callers test for
// before combining digits.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Recursive descent parser without a separate token stage: each method starts at m_pos and leaves
// it just past what it took. The text is held by reference and must outlive the parser.
class TextParser {
public:
    TextParser(const QByteArray &text, const QString &fileName, const QString &baseDir,
               QStringList *assetFiles)
        : m_text(text), m_fileName(fileName), m_baseDir(baseDir), m_assetFiles(assetFiles)
    {
    }

    LayoutNode parse()
    {
        skipSpace();
        if (!isIdentStart(peek()))
            fail("expected the root component: a class name, a name and '{'");
        const int line = m_line;
        LayoutNode root = parseComponent(readIdent("class name"), line, 0);
        skipSpace();
        // One root per text; only space and comments may follow its closing brace.
        if (!atEnd())
            fail("unexpected text after the root component");
        return root;
    }

private:
    [[noreturn]] void fail(const QString &message) const { failAt(m_line, message); }
    // Throws the message in the form file:line: text. As neither function returns, callers go on
    // without a check once their test has passed.
    [[noreturn]] void failAt(int line, const QString &message) const
    {
        throw ELayoutSyntaxError(
            QStringLiteral("%1:%2: %3").arg(m_fileName).arg(line).arg(message));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek(qsizetype ahead = 0) const
    {
        // Past the end this yields NUL, so looking ahead needs no bounds check. A NUL in the text
        // looks the same, which is why the real end is tested with atEnd.
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }

    // The only place that counts lines. This suffices because no other method steps over a line
    // end: strings refuse raw ones, and names and numbers stop before them.
    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                ++m_line;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_pos;
            } else if (c == '#') {
                while (!atEnd() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                return;
            }
        }
    }

    void expect(char c, const char *context)
    {
        skipSpace();
        if (peek() != c)
            fail(
                QStringLiteral("expected '%1' %2").arg(QLatin1Char(c)).arg(QLatin1String(context)));
        ++m_pos;
    }

    QByteArray readIdent(const char *what)
    {
        if (!isIdentStart(peek()))
            fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
        const qsizetype start = m_pos;
        while (isIdentChar(peek()))
            ++m_pos;
        QByteArray ident = m_text.mid(start, m_pos - start);
        // Names go into the binary form as short strings, whose length has to fit one byte.
        if (ident.size() > 255)
            fail(QStringLiteral("%1 is longer than 255 characters").arg(QLatin1String(what)));
        return ident;
    }

    // Called with the class name already read, because only the character after a word shows
    // whether it began a property or a child. line is where that class name stood, so a missing
    // '}' is reported at the component that was left open.
    LayoutNode parseComponent(const QByteArray &className, int line, int depth)
    {
        if (depth > LayoutMaxDepth)
            failAt(line, QStringLiteral("components nest more than %1 deep").arg(LayoutMaxDepth));
        LayoutNode node;
        node.className = className;
        node.line = line;
        skipSpace();
        // The name is optional: "TPanel {" gives a node with an empty name.
        if (isIdentStart(peek()))
            node.name = readIdent("component name");
        expect('{', "to open the component's body");
        while (true) {
            skipSpace();
            if (atEnd())
                failAt(line, QStringLiteral("component %1 has no closing '}'")
                                 .arg(QString::fromLatin1(className)));
            if (peek() == '}') {
                ++m_pos;
                return node;
            }
            const int itemLine = m_line;
            const QByteArray first = readIdent("a property or a child component");
            skipSpace();
            // After "Left" comes '=' and after "Font" in "Font.Size" comes '.', so both are
            // properties; a second word or '{' means a child component.
            if (peek() == '.' || peek() == '=') {
                // The binary form ends the property list before the first child, so the text keeps
                // the same order.
                if (!node.children.empty())
                    fail("properties must come before the child components");
                node.properties.push_back(parseProperty(first, itemLine));
            } else {
                node.children.push_back(parseComponent(first, itemLine, depth + 1));
            }
        }
    }

    LayoutProperty parseProperty(QByteArray path, int line)
    {
        while (peek() == '.') {
            ++m_pos;
            path += '.' + readIdent("a property name after '.'");
        }
        // Each part passed its own length test in readIdent, yet the joined path is stored as one
        // name and must fit as a whole.
        if (path.size() > 255)
            fail("property path is longer than 255 characters");
        expect('=', "after the property name");
        skipSpace();
        return {path, parseValue(), line};
    }

    // The first character decides the kind of value. Only a word needs a second look: with '('
    // after it, it names a value function, otherwise it is a boolean or an identifier.
    LayoutValue parseValue()
    {
        const char c = peek();
        if (c == '"')
            return LayoutValue::string(parseString());
        if (c == '-' || isDigit(c))
            return parseNumber();
        if (c == '[')
            return parseSet();
        if (c == '(')
            return parseStrings();
        if (!isIdentStart(c))
            fail("expected a value");
        const QByteArray word = readIdent("a value");
        skipSpace();
        if (peek() == '(') {
            ++m_pos;
            skipSpace();
            LayoutValue v = parseFunction(word);
            expect(')', "to close the value");
            return v;
        }
        if (word == "true" || word == "false")
            return LayoutValue::boolean(word == "true");
        return LayoutValue::ident(word);
    }

    // Reads the argument of a value function and leaves the closing ')' to parseValue.
    LayoutValue parseFunction(const QByteArray &name)
    {
        if (name == "hex")
            return LayoutValue::binary(parseHex());
        if (name == "file" || name == "sized_file") {
            const int line = m_line;
            const QByteArray data = readAsset(parseString(), line);
            if (name == "file")
                return LayoutValue::binary(data);
            // Puts the size in front of the data as four bytes, lowest first: 300 bytes is 0x12C
            // and gives 2C 01 00 00. readAsset's size limit leaves room for these four.
            QByteArray sized(4, '\0');
            const auto n = uint32_t(data.size());
            for (int i = 0; i < 4; ++i)
                sized[i] = char((n >> (8 * i)) & 0xFF);
            return LayoutValue::binary(sized + data);
        }
        if (name == "ident")
            return LayoutValue::ident(readIdent("an identifier"));
        if (name == "double") {
            const LayoutValue v = parseNumber();
            // Lets double(5) mean 5.0, although the number alone would be an integer.
            return v.isInteger() ? LayoutValue::floating(double(v.integer)) : v;
        }
        if (name == "double_bits") {
            // Takes the pattern as raw bits, so infinities and NaNs printed by doubleText return
            // bit for bit.
            const uint64_t bits = parseUnsigned();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return LayoutValue::floating(d);
        }
        static const struct {
            const char *name;
            LayoutValueType type;
            qint64 min, max;
        } widths[] = {
            {"int8", LayoutValueType::Int8, -128, 127},
            {"int16", LayoutValueType::Int16, -32768, 32767},
            {"int32", LayoutValueType::Int32, std::numeric_limits<int32_t>::min(),
             std::numeric_limits<int32_t>::max()},
            {"int64", LayoutValueType::Int64, std::numeric_limits<qint64>::min(),
             std::numeric_limits<qint64>::max()},
        };
        for (const auto &w : widths) {
            if (name != w.name)
                continue;
            LayoutValue v = parseNumber();
            if (!v.isInteger() || v.integer < w.min || v.integer > w.max)
                fail(QStringLiteral("%1 takes an integer from %2 to %3")
                         .arg(QLatin1String(w.name))
                         .arg(w.min)
                         .arg(w.max));
            // Overrides the type the number got by itself, so int32(5) stays 32 bits wide;
            // int8(300) has already failed the range test above.
            v.type = w.type;
            return v;
        }
        fail(QStringLiteral("unknown value function '%1'").arg(QString::fromLatin1(name)));
    }

    QByteArray parseString()
    {
        if (peek() != '"')
            fail("expected a string in double quotes");
        ++m_pos;
        QByteArray out;
        while (true) {
            // A carriage return counts as well, so an unclosed string ends at its own line in
            // files with either kind of line end.
            if (atEnd() || peek() == '\n' || peek() == '\r')
                fail("string has no closing '\"'");
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash at the very end gives NUL here, which matches no escape and fails in the
            // default branch.
            const char e = peek();
            ++m_pos;
            switch (e) {
            case '"':
            case '\\':
                out += e;
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                const int hi = hexDigit(peek()), lo = hexDigit(peek(1));
                if (hi < 0 || lo < 0)
                    fail("\\x takes two hexadecimal digits");
                m_pos += 2;
                // For \x41 this is 4 * 16 + 1 = 65, the letter A. Bytes made this way need not
                // form valid UTF-8.
                out += char(hi * 16 + lo);
                break;
            }
            default:
                fail(QStringLiteral("unknown escape '\\%1' in string").arg(QLatin1Char(e)));
            }
        }
    }

    // The characters of a number, up to the first that cannot belong to one.
    QByteArray numberToken()
    {
        const qsizetype start = m_pos;
        if (peek() == '-')
            ++m_pos;
        // Hex digits include e, so a sign after e belongs to the number only in decimal: 1e-5 is
        // one token, while 0x1e-5 stops before the minus.
        const bool isHex = peek() == '0' && (peek(1) == 'x' || peek(1) == 'X');
        while (true) {
            const char c = peek();
            const char before = m_pos > start ? m_text[m_pos - 1] : '\0';
            const bool exponentSign =
                !isHex && (c == '+' || c == '-') && (before == 'e' || before == 'E');
            // Letters are taken along on purpose, so that 12abc is reported as one malformed
            // number instead of as 12 followed by a stray word.
            if (!isIdentChar(c) && c != '.' && !exponentSign)
                break;
            ++m_pos;
        }
        return m_text.mid(start, m_pos - start);
    }

    LayoutValue parseNumber()
    {
        const QByteArray token = numberToken();
        const bool negative = token.startsWith('-');
        const QByteArray body = negative ? token.mid(1) : token;
        // A digit must come first, after the sign if there is one, so .5 and a lone minus are
        // refused.
        if (body.isEmpty() || !isDigit(body[0]))
            fail(QStringLiteral("malformed number '%1'").arg(QString::fromLatin1(token)));
        const bool isHex = body.startsWith("0x") || body.startsWith("0X");
        // A point or an exponent makes the number a double. Hex is excluded first, since 0x1E
        // contains an E that is only a digit.
        if (!isHex && (body.contains('.') || body.contains('e') || body.contains('E'))) {
            double d = 0;
            const auto r = std::from_chars(token.constData(), token.constData() + token.size(), d);
            if (r.ec == std::errc::result_out_of_range)
                fail(QStringLiteral("number '%1' is out of range").arg(QString::fromLatin1(token)));
            // Stopping before the end of the token means leftover characters, as in 1.2.3, and is
            // an error too.
            if (r.ec != std::errc() || r.ptr != token.constData() + token.size())
                fail(QStringLiteral("malformed number '%1'").arg(QString::fromLatin1(token)));
            return LayoutValue::floating(d);
        }
        uint64_t magnitude = 0;
        const char *first = body.constData() + (isHex ? 2 : 0);
        const char *last = body.constData() + body.size();
        const auto r = std::from_chars(first, last, magnitude, isHex ? 16 : 10);
        if (r.ec == std::errc::result_out_of_range)
            fail(QStringLiteral("number '%1' is out of range").arg(QString::fromLatin1(token)));
        if (r.ec != std::errc() || r.ptr != last)
            fail(QStringLiteral("malformed number '%1'").arg(QString::fromLatin1(token)));
        // The negative side reaches one further: -9223372036854775808 is valid, the same digits
        // without the minus are not.
        const uint64_t limit = negative ? uint64_t(std::numeric_limits<qint64>::max()) + 1
                                        : uint64_t(std::numeric_limits<qint64>::max());
        if (magnitude > limit)
            fail(QStringLiteral("number '%1' is out of range").arg(QString::fromLatin1(token)));
        // Negated while still unsigned, where wrapping is defined; negating 2^63 as a signed value
        // would overflow.
        const qint64 value = negative ? qint64(0 - magnitude) : qint64(magnitude);
        return LayoutValue::number(value);
    }

    // Covers all 64 bits, unlike parseNumber, which stops at 2^63 - 1: the pattern of a negative
    // infinity or NaN has the top bit set. A minus is refused, as from_chars accepts none for
    // unsigned types.
    uint64_t parseUnsigned()
    {
        const QByteArray token = numberToken();
        const bool isHex = token.startsWith("0x") || token.startsWith("0X");
        const char *first = token.constData() + (isHex ? 2 : 0);
        const char *last = token.constData() + token.size();
        uint64_t value = 0;
        const auto r = std::from_chars(first, last, value, isHex ? 16 : 10);
        if (token.isEmpty() || r.ec != std::errc() || r.ptr != last)
            fail(QStringLiteral("expected an unsigned 64-bit number, not '%1'")
                     .arg(QString::fromLatin1(token)));
        return value;
    }

    QByteArray parseHex()
    {
        QByteArray out;
        int high = -1;
        while (true) {
            skipSpace();
            const char c = peek();
            // The ')' stays for parseValue to take. At the end of the text the loop stops as well,
            // and the missing bracket is reported there.
            if (c == ')' || atEnd())
                break;
            const int d = hexDigit(c);
            if (d < 0)
                fail(QStringLiteral("'%1' is not a hexadecimal digit").arg(QLatin1Char(c)));
            ++m_pos;
            // high holds the first digit of a pair, or -1 between pairs. Space is skipped between
            // any two digits, so "4 1" still makes the byte 0x41, and data may run over several
            // lines.
            if (high < 0) {
                high = d;
            } else {
                out += char(high * 16 + d);
                high = -1;
            }
        }
        if (high >= 0)
            fail("hex() holds an odd number of digits");
        return out;
    }

    LayoutValue parseSet()
    {
        ++m_pos; // '['
        QList<QByteArray> names;
        while (true) {
            skipSpace();
            if (peek() == ']') {
                ++m_pos;
                return LayoutValue::set(names);
            }
            // At the end of the text this also reports an unclosed set, since no identifier starts
            // there.
            names.append(readIdent("an identifier or ']' in the set"));
            skipSpace();
            // Commas are optional and one may follow the last name.
            if (peek() == ',')
                ++m_pos;
        }
    }

    LayoutValue parseStrings()
    {
        ++m_pos; // '('
        QList<QByteArray> lines;
        while (true) {
            skipSpace();
            if (peek() == ')') {
                ++m_pos;
                return LayoutValue::strings(lines);
            }
            if (atEnd())
                fail("list of strings has no closing ')'");
            lines.append(parseString());
            skipSpace();
            // Also optional here; valueText prints one string per line without commas.
            if (peek() == ',')
                ++m_pos;
        }
    }

    // Returns the content of a file named in the layout, relative to m_baseDir. line is the line
    // of the call, where each failure is reported.
    QByteArray readAsset(const QByteArray &pathBytes, int line)
    {
        const QString path = QString::fromUtf8(pathBytes);
        if (path.isEmpty())
            failAt(line, "empty file name");
        if (QDir::isAbsolutePath(path) || path.contains(u'\\'))
            failAt(line,
                   QStringLiteral("file name '%1' must be a relative path with '/'").arg(path));
        // Compares whole parts of the path, so a name such as a..b remains allowed.
        for (const QString &part : path.split(u'/'))
            if (part == QLatin1String(".."))
                failAt(
                    line,
                    QStringLiteral("file name '%1' may not leave the layout's folder").arg(path));
        const QFileInfo info(QDir(m_baseDir).filePath(path));
        // A folder fails this test just as a missing file does.
        if (!info.isFile())
            failAt(line, QStringLiteral("file '%1' not found in %2").arg(path, m_baseDir));
        // A link inside the folder must not lead out of it either.
        const QString base = QFileInfo(m_baseDir).canonicalFilePath();
        // The added '/' matters: without it a base of /data/form would also accept a file in
        // /data/form2.
        if (!info.canonicalFilePath().startsWith(base + u'/'))
            failAt(line,
                   QStringLiteral("file name '%1' may not leave the layout's folder").arg(path));
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            failAt(line, QStringLiteral("cannot read file '%1': %2").arg(path, file.errorString()));
        // Checked before reading, so that the content plus sized_file's four-byte prefix stays
        // within a signed 32-bit size.
        if (file.size() > qint64(std::numeric_limits<int32_t>::max()) - 4)
            failAt(line, QStringLiteral("file '%1' is too large for a layout").arg(path));
        QByteArray data = file.readAll();
        // Recorded only once the file has been opened and read; a file named twice is listed
        // twice. A null list means the caller does not want the names.
        if (m_assetFiles)
            m_assetFiles->append(info.absoluteFilePath());
        return data;
    }

    const QByteArray &m_text;
    QString m_fileName;
    QString m_baseDir;
    QStringList *m_assetFiles;
    qsizetype m_pos = 0;
    int m_line = 1;
};

} // namespace

// fileName serves only for error messages, while baseDir is where files named in the text are
// looked up. On a syntax error assetFiles may already hold the files read before it.
LayoutNode layoutFromText(const QByteArray &text, const QString &fileName, const QString &baseDir,
                          QStringList *assetFiles)
{
    return TextParser(text, fileName, baseDir, assetFiles).parse();
}
