/*
 * Converts colour values to Qt colours and to and from their text form. One table of names serves
 * both text directions, and a value without a name is written as hexadecimal that IdentToColor
 * reads back. System colours are resolved through the application's palette.
 */
#include "framework/graphics/Colors.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace {

struct NamedColor {
    const char *name;
    TColor color;
};

constexpr std::array namedColors{
    NamedColor{"clBlack", clBlack},
    NamedColor{"clMaroon", clMaroon},
    NamedColor{"clGreen", clGreen},
    NamedColor{"clOlive", clOlive},
    NamedColor{"clNavy", clNavy},
    NamedColor{"clPurple", clPurple},
    NamedColor{"clTeal", clTeal},
    NamedColor{"clGray", clGray},
    NamedColor{"clSilver", clSilver},
    NamedColor{"clRed", clRed},
    NamedColor{"clLime", clLime},
    NamedColor{"clYellow", clYellow},
    NamedColor{"clBlue", clBlue},
    NamedColor{"clFuchsia", clFuchsia},
    NamedColor{"clAqua", clAqua},
    NamedColor{"clWhite", clWhite},
    NamedColor{"clWindow", clWindow},
    NamedColor{"clWindowText", clWindowText},
    NamedColor{"clBtnFace", clBtnFace},
    NamedColor{"clBtnShadow", clBtnShadow},
    NamedColor{"clGrayText", clGrayText},
    NamedColor{"clBtnText", clBtnText},
    NamedColor{"clBtnHighlight", clBtnHighlight},
};

} // namespace

QColor ColorToQColor(TColor color)
{
    // Without the system flag the low 24 bits are red, green, blue from the top: 0xFF0000 is pure
    // red.
    if (!(color & clSystemColor))
        return QColor::fromRgb(QRgb(unsigned(color) & 0xFFFFFFu));
    // Fetched on each call, so a changed palette shows in the next conversion but not in colours
    // already returned.
    const QPalette palette = QGuiApplication::palette();
    switch (color) {
    case clWindow:
        return palette.color(QPalette::Base);
    case clWindowText:
        return palette.color(QPalette::WindowText);
    case clBtnFace:
        return palette.color(QPalette::Button);
    case clBtnShadow:
        return palette.color(QPalette::Dark);
    case clGrayText:
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    case clBtnText:
        return palette.color(QPalette::ButtonText);
    case clBtnHighlight:
        return palette.color(QPalette::Light);
    default:
        // A system colour not listed above is drawn as window text.
        return palette.color(QPalette::WindowText);
    }
}

bool IdentToColor(const QString &ident, TColor &color)
{
    for (const NamedColor &c : namedColors) {
        if (ident.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            color = c.color;
            return true;
        }
    }
    bool ok = false;
    qlonglong value = 0;
    if (ident.startsWith(u'$'))
        value = ident.mid(1).toLongLong(&ok, 16);
    else if (ident.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = ident.mid(2).toLongLong(&ok, 16);
    else
        value = ident.toLongLong(&ok, 10);
    // Signed and unsigned 32-bit spellings both pass; on failure the caller's colour is left
    // untouched.
    if (!ok || value < INT32_MIN || value > UINT32_MAX)
        return false;
    // Negative numbers wrap to the same bits as their unsigned form: -1 and 0xFFFFFFFF give one
    // colour.
    color = TColor(quint32(value));
    return true;
}

QString ColorToString(TColor color)
{
    for (const NamedColor &c : namedColors)
        if (c.color == color)
            return QLatin1String(c.name);
    // Six digits is a minimum: 255 becomes 0x0000FF, while a value with higher bits set keeps all
    // its digits.
    return QStringLiteral("0x") +
           QString::number(quint32(color), 16).toUpper().rightJustified(6, u'0');
}
