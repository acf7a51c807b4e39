/*
 * Locates and reads files under VOX_ASSETS_DIR, and picks little-endian numbers out of bytes.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// The committed assets of the source tree.
inline QString assetPath(const QString &relative)
{
    return QDir(QStringLiteral(VOX_ASSETS_DIR)).filePath(relative);
}

inline QByteArray readAsset(const QString &relative)
{
    QFile file(assetPath(relative));
    // A file that cannot be opened looks the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The caller must make sure that at + 1 is inside b.
inline unsigned le16(const QByteArray &b, int at)
{
    return uchar(b[at]) | uchar(b[at + 1]) << 8;
}

inline unsigned le32(const QByteArray &b, int at)
{
    return le16(b, at) | le16(b, at + 2) << 16;
}
