#include "sound/DialString.h"

#include <QChar>

namespace {

// One character of the text with its place in the text as given (from 1).
struct Char {
    char32_t code;
    int place;
};
using Chars = QList<Char>;

bool isKeySymbol(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'*' || c == U'#';
}

bool isLineBreak(char32_t c)
{
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

// Blanks of any width (a number copied from a page often holds no-break or
// thin spaces) and the separators people write numbers with.
bool isIgnored(char32_t c)
{
    switch (c) {
    case U'-':
    case U'.':
    case U'(':
    case U')':
    case U'/':
        return true;
    default:
        return QChar::isSpace(c) && !isLineBreak(c);
    }
}

// The digit whose key face carries the letter, A to Z.
char letterDigit(char32_t upper)
{
    static const char digits[] = "22233344455566677778889999";
    return digits[upper - U'A'];
}

QString describe(char32_t c)
{
    if (QChar::isPrint(c) && !QChar::isSpace(c))
        return u'"' + QString::fromUcs4(&c, 1) + u'"';
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QChar(u'0')).toUpper();
}

QString refused(const Char &c)
{
    return QStringLiteral("The character %1 at place %2 cannot be dialled")
        .arg(describe(c.code), QString::number(c.place));
}

Chars charsOf(const QString &text)
{
    Chars chars;
    int place = 0;
    for (char32_t code : text.toUcs4())
        chars.append({code, ++place});
    return chars;
}

// Line breaks and blanks around the number are no part of it.
Chars trimmed(const Chars &chars)
{
    qsizetype first = 0;
    qsizetype last = chars.size();
    while (first < last && QChar::isSpace(chars[first].code))
        ++first;
    while (last > first && QChar::isSpace(chars[last - 1].code))
        --last;
    return chars.mid(first, last - first);
}

int hexValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c >= U'a' && c <= U'f')
        return int(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return int(c - U'A') + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(const QString &prefix) : m_prefix(prefix) {}

    DialString result;

    // Reads a dial string; a "+" may begin it where plusAllowed.
    bool read(const Chars &chars, bool plusAllowed)
    {
        bool begun = false;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const Char &c = chars[i];
            if (isIgnored(c.code))
                continue;
            if (isKeySymbol(c.code)) {
                if (!addKey(char(c.code)))
                    return false;
            } else if (c.code == U',') {
                if (!addPause())
                    return false;
            } else if (isLetter(c.code)) {
                const qsizetype end = wordEnd(chars, i);
                if (!readWord(chars.mid(i, end - i)))
                    return false;
                i = end - 1;
            } else if (c.code == U'+' && plusAllowed && !begun) {
                if (!addPrefix())
                    return false;
            } else if (c.code == U'+') {
                return fail(refused(c) + QStringLiteral(" (a \"+\" can only begin the number)"));
            } else {
                return fail(refused(c));
            }
            begun = true;
        }
        return true;
    }

    // A tel: URI from after "tel:": the number, then ";name=value"
    // parameters, of which only the extension is dialled.
    bool readTel(const Chars &rest)
    {
        QList<Chars> parts{Chars()};
        for (const Char &c : rest) {
            if (c.code == U';')
                parts.append(Chars());
            else
                parts.last().append(c);
        }
        Chars number;
        if (!unescape(parts.first(), number) || !read(number, true))
            return false;
        // An extension without a number would be dialled into nothing.
        if (result.keyCount() == 0)
            return true;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const Chars &part = parts[i];
            QString name;
            qsizetype at = 0;
            while (at < part.size() && part[at].code != U'=')
                name += QString::fromUcs4(&part[at++].code, 1);
            if (name.compare(QLatin1String("ext"), Qt::CaseInsensitive) != 0)
                continue;
            Chars extension;
            if (!unescape(part.mid(at + 1), extension))
                return false;
            if (extension.isEmpty())
                continue;
            if (!addPause() || !read(extension, false))
                return false;
            // One extension: a second one would only be a mistake in the link.
            break;
        }
        return true;
    }

private:
    bool fail(const QString &error)
    {
        result.error = error;
        return false;
    }

    static bool isLetter(char32_t c)
    {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    }

    static qsizetype wordEnd(const Chars &chars, qsizetype begin)
    {
        qsizetype end = begin;
        while (end < chars.size() && isLetter(chars[end].code))
            ++end;
        return end;
    }

    // Letters that stand together: "p" alone, or a run of them, is a pause
    // each; any other run of two or more letters is a word of a vanity
    // number, each letter the digit its key carries ("PIZZA" is 74992). A
    // single letter among digits is a slip or an extension mark ("x"), which
    // would dial a wrong digit: refused.
    bool readWord(const Chars &word)
    {
        bool pauses = true;
        for (const Char &c : word)
            pauses = pauses && QChar::toUpper(c.code) == U'P';
        if (pauses) {
            for (qsizetype i = 0; i < word.size(); ++i) {
                if (!addPause())
                    return false;
            }
            return true;
        }
        if (word.size() == 1)
            return fail(refused(word.first()) +
                        QStringLiteral(" (a letter stands for a digit only within a word)"));
        for (const Char &c : word) {
            if (!addKey(letterDigit(QChar::toUpper(c.code))))
                return false;
        }
        return true;
    }

    bool addPause()
    {
        if (m_pauses == DialMaxPauses)
            return fail(QStringLiteral("The number has more than %1 pauses").arg(DialMaxPauses));
        ++m_pauses;
        result.steps.append(DialStep::pause());
        return true;
    }

    bool addKey(char symbol)
    {
        if (m_keys == DialMaxKeys)
            return fail(QStringLiteral("The number has more than %1 keys").arg(DialMaxKeys));
        ++m_keys;
        result.steps.append(DialStep::key(symbol));
        return true;
    }

    bool addPrefix()
    {
        for (QChar c : m_prefix) {
            if (!isKeySymbol(c.unicode()))
                return fail(QStringLiteral("The international prefix \"%1\" cannot be dialled: "
                                           "it may hold only digits, * and #")
                                .arg(m_prefix));
        }
        for (QChar c : m_prefix) {
            if (!addKey(char(c.unicode())))
                return false;
        }
        return true;
    }

    // Decodes percent-escapes; a decoded character keeps the place of the
    // "%" that begins it. A character beyond ASCII is several escapes of
    // its UTF-8 bytes.
    bool unescape(const Chars &in, Chars &out)
    {
        for (qsizetype i = 0; i < in.size();) {
            if (in[i].code != U'%') {
                out.append(in[i++]);
                continue;
            }
            const qsizetype start = i;
            QByteArray bytes;
            qsizetype expected = 1;
            do {
                const int byte = escapeAt(in, i);
                if (byte < 0)
                    return badEscape(in, bytes.isEmpty() ? i : start);
                if (bytes.isEmpty())
                    expected = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
                bytes.append(char(byte));
                i += 3;
            } while (bytes.size() < expected);
            const QList<uint> decoded = QString::fromUtf8(bytes).toUcs4();
            if (decoded.size() != 1 || (decoded[0] == 0xFFFD && bytes != "\xEF\xBF\xBD"))
                return badEscape(in, start);
            out.append({char32_t(decoded[0]), in[start].place});
        }
        return true;
    }

    // The byte of the escape "%XX" at in[i]; -1 when there is none.
    static int escapeAt(const Chars &in, qsizetype i)
    {
        if (i + 2 >= in.size() || in[i].code != U'%')
            return -1;
        const int high = hexValue(in[i + 1].code);
        const int low = hexValue(in[i + 2].code);
        return high < 0 || low < 0 ? -1 : high * 16 + low;
    }

    bool badEscape(const Chars &in, qsizetype at)
    {
        if (at >= in.size())
            at = in.size() - 1;
        while (at > 0 && in[at].code != U'%')
            --at;
        QString escape = QStringLiteral("%");
        for (qsizetype j = at + 1; j < in.size() && j < at + 3 && in[j].code != U'%'; ++j)
            escape += QString::fromUcs4(&in[j].code, 1);
        return fail(QStringLiteral("The escape \"%1\" at place %2 cannot be read")
                        .arg(escape, QString::number(in[at].place)));
    }

    QString m_prefix;
    int m_keys = 0;
    int m_pauses = 0;
};

} // namespace

int DialString::keyCount() const
{
    int keys = 0;
    for (const DialStep &step : steps)
        keys += step.kind == DialStep::Key ? 1 : 0;
    return keys;
}

DialString parseDialText(const QString &text, const QString &internationalPrefix)
{
    const Chars chars = trimmed(charsOf(text));
    Reader reader(internationalPrefix);
    static const char32_t scheme[] = {U't', U'e', U'l', U':'};
    bool tel = chars.size() >= 4;
    for (int i = 0; tel && i < 4; ++i)
        tel = QChar::toLower(chars[i].code) == scheme[i];
    const bool ok = tel ? reader.readTel(chars.mid(4)) : reader.read(chars, true);
    if (ok && reader.result.keyCount() == 0)
        reader.result.error = QStringLiteral("There is nothing to dial");
    if (!reader.result.ok())
        reader.result.steps.clear();
    return reader.result;
}

QString dialStepsText(const QList<DialStep> &steps)
{
    QString text;
    for (const DialStep &step : steps)
        text += step.kind == DialStep::Key ? QChar::fromLatin1(step.symbol) : QChar(u',');
    return text;
}

QString keypadKeyName(char symbol)
{
    if (symbol == '*')
        return QStringLiteral("star");
    if (symbol == '#')
        return QStringLiteral("pound");
    QString letters;
    for (char32_t letter = U'A'; letter <= U'Z'; ++letter) {
        if (letterDigit(letter) == symbol)
            letters += QChar(letter);
    }
    const QString digit(QChar::fromLatin1(symbol));
    return letters.isEmpty() ? digit : digit + u' ' + letters;
}
