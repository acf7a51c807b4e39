#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace picgen {

// The key faces, by file name (without extension), in keypad order.
QStringList faceNames();

// Splits a pixel map into its rows, top row first. Lines starting with ';'
// are comments; blank lines are skipped; trailing blanks are not pixels.
QStringList parsePixelMap(const QByteArray &text);

// A key face as a 4-bit bitmap file: '#' is a stroke (black, index 7), '.'
// the light grey ground (index 8). Empty, with *error set, when the map is
// not a rectangle of those two characters.
QByteArray faceBitmap(const QStringList &rows, QString *error);

// The program icon as a side x side, 16-colour icon file: each character is
// a hex digit naming an index of the standard palette, or '.' for
// transparent. The program's own is 32 x 32; the smaller sizes of the
// desktop's icon theme are drawn apart, in the same colours.
QByteArray iconFile(const QStringList &rows, QString *error, int side = 32);

// Builds faces/<name>.bmp from faces/<name>.txt and icon/icon.ico from
// icon/icon.txt, reading under sourceDir and writing under outputDir.
// Returns the problems found, one a line; empty when all went well.
QString buildPictures(const QString &sourceDir, const QString &outputDir);

} // namespace picgen
