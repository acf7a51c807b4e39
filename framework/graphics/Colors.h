#pragma once

#include <QColor>
#include <QString>

// A colour as layouts store it: a plain colour is 0x00RRGGBB; a system colour
// (the button face, the window text...) has the top bit set and is resolved
// against the application's palette when it is used.
using TColor = int;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x800000;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x808000;
inline constexpr TColor clNavy = 0x000080;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x008080;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0xFF0000;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0xFFFF00;
inline constexpr TColor clBlue = 0x0000FF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0x00FFFF;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clSystemColor = TColor(0x80000000u);
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;

// The colour to paint with: system colours come from the application palette.
QColor ColorToQColor(TColor color);
// "clRed", "clWindowText"... or a number (decimal, or hexadecimal after '$'
// or "0x"). False when the text is neither.
bool IdentToColor(const QString &ident, TColor &color);
// The name of a named colour, else the number in hexadecimal ("0x1F2E3D").
QString ColorToString(TColor color);
