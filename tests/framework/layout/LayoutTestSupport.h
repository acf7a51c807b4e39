#pragma once

#include "framework/authoring/LayoutText.h"

#include <QByteArray>
#include <QDir>
#include <cstdint>

// Builds layout bytes by hand, entry by entry.
struct Bytes {
    QByteArray data;

    Bytes &raw(const QByteArray &b)
    {
        data += b;
        return *this;
    }
    Bytes &byte(int b)
    {
        data += char(b);
        return *this;
    }
    Bytes &u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
    // A length byte and the characters.
    Bytes &name(const QByteArray &s) { return byte(int(s.size())).raw(s); }
    Bytes &string(const QByteArray &s) { return byte(8).u32(uint32_t(s.size())).raw(s); }
    Bytes &ident(const QByteArray &s) { return byte(9).name(s); }
};

// The binary form of a text layout.
inline QByteArray compileText(const QByteArray &text, const QString &baseDir = QDir::currentPath())
{
    return layoutToBinary(layoutFromText(text, QStringLiteral("test.layout"), baseDir));
}
