// The parser of the text form.
#include "framework/authoring/LayoutText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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
        if (!atEnd())
            fail("unexpected text after the root component");
        return root;
    }

private:
    [[noreturn]] void fail(const QString &message) const { failAt(m_line, message); }
    [[noreturn]] void failAt(int line, const QString &message) const
    {
        throw ELayoutSyntaxError(
            QStringLiteral("%1:%2: %3").arg(m_fileName).arg(line).arg(message));
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0';
    }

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
        if (ident.size() > 255)
            fail(QStringLiteral("%1 is longer than 255 characters").arg(QLatin1String(what)));
        return ident;
    }

    LayoutNode parseComponent(const QByteArray &className, int line, int depth)
    {
        if (depth > LayoutMaxDepth)
            failAt(line, QStringLiteral("components nest more than %1 deep").arg(LayoutMaxDepth));
        LayoutNode node;
        node.className = className;
        node.line = line;
        skipSpace();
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
            if (peek() == '.' || peek() == '=') {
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
        if (path.size() > 255)
            fail("property path is longer than 255 characters");
        expect('=', "after the property name");
        skipSpace();
        return {path, parseValue(), line};
    }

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

    LayoutValue parseFunction(const QByteArray &name)
    {
        if (name == "hex")
            return LayoutValue::binary(parseHex());
        if (name == "file" || name == "sized_file") {
            const int line = m_line;
            const QByteArray data = readAsset(parseString(), line);
            if (name == "file")
                return LayoutValue::binary(data);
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
            return v.isInteger() ? LayoutValue::floating(double(v.integer)) : v;
        }
        if (name == "double_bits") {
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
            if (atEnd() || peek() == '\n' || peek() == '\r')
                fail("string has no closing '\"'");
            const char c = m_text[m_pos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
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
        const bool isHex = peek() == '0' && (peek(1) == 'x' || peek(1) == 'X');
        while (true) {
            const char c = peek();
            const char before = m_pos > start ? m_text[m_pos - 1] : '\0';
            const bool exponentSign =
                !isHex && (c == '+' || c == '-') && (before == 'e' || before == 'E');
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
        if (body.isEmpty() || !isDigit(body[0]))
            fail(QStringLiteral("malformed number '%1'").arg(QString::fromLatin1(token)));
        const bool isHex = body.startsWith("0x") || body.startsWith("0X");
        if (!isHex && (body.contains('.') || body.contains('e') || body.contains('E'))) {
            double d = 0;
            const auto r = std::from_chars(token.constData(), token.constData() + token.size(), d);
            if (r.ec == std::errc::result_out_of_range)
                fail(QStringLiteral("number '%1' is out of range").arg(QString::fromLatin1(token)));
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
        const uint64_t limit = negative ? uint64_t(std::numeric_limits<qint64>::max()) + 1
                                        : uint64_t(std::numeric_limits<qint64>::max());
        if (magnitude > limit)
            fail(QStringLiteral("number '%1' is out of range").arg(QString::fromLatin1(token)));
        const qint64 value = negative ? qint64(0 - magnitude) : qint64(magnitude);
        return LayoutValue::number(value);
    }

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
            if (c == ')' || atEnd())
                break;
            const int d = hexDigit(c);
            if (d < 0)
                fail(QStringLiteral("'%1' is not a hexadecimal digit").arg(QLatin1Char(c)));
            ++m_pos;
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
            names.append(readIdent("an identifier or ']' in the set"));
            skipSpace();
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
            if (peek() == ',')
                ++m_pos;
        }
    }

    QByteArray readAsset(const QByteArray &pathBytes, int line)
    {
        const QString path = QString::fromUtf8(pathBytes);
        if (path.isEmpty())
            failAt(line, "empty file name");
        if (QDir::isAbsolutePath(path) || path.contains(u'\\'))
            failAt(line,
                   QStringLiteral("file name '%1' must be a relative path with '/'").arg(path));
        for (const QString &part : path.split(u'/'))
            if (part == QLatin1String(".."))
                failAt(
                    line,
                    QStringLiteral("file name '%1' may not leave the layout's folder").arg(path));
        const QFileInfo info(QDir(m_baseDir).filePath(path));
        if (!info.isFile())
            failAt(line, QStringLiteral("file '%1' not found in %2").arg(path, m_baseDir));
        // A link inside the folder must not lead out of it either.
        const QString base = QFileInfo(m_baseDir).canonicalFilePath();
        if (!info.canonicalFilePath().startsWith(base + u'/'))
            failAt(line,
                   QStringLiteral("file name '%1' may not leave the layout's folder").arg(path));
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            failAt(line, QStringLiteral("cannot read file '%1': %2").arg(path, file.errorString()));
        if (file.size() > qint64(std::numeric_limits<int32_t>::max()) - 4)
            failAt(line, QStringLiteral("file '%1' is too large for a layout").arg(path));
        QByteArray data = file.readAll();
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

LayoutNode layoutFromText(const QByteArray &text, const QString &fileName, const QString &baseDir,
                          QStringList *assetFiles)
{
    return TextParser(text, fileName, baseDir, assetFiles).parse();
}
