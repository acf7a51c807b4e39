/*
 * Turns text pixel maps into 4-bit BMP and ICO files, assembled byte by byte. Both encoders take
 * the same path: the map is checked for shape, its characters become palette indices held top row
 * first, and shared helpers then append the header, the palette and the rows bottom first. An
 * encoder reports failure by an empty result with *error set. buildPictures drives them over the
 * source folder, collects such errors as text and carries on with the next picture.
 */
#include "tools/picgen/PictureGen.h"
#include "platform/LittleEndian.h"

#include <QDir>
#include <QFile>
#include <array>

namespace picgen {

namespace {

using Palette = std::array<unsigned, 16>; // 0xRRGGBB

// The faces' own palette: index 7 is a second black, kept apart from 0 so
// that the strokes have an index of their own, and 8 is the light grey ground.
constexpr Palette FacePalette = {0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF,
                                 0x00FFFF, 0x000000, 0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};

// The standard 16-colour palette.
constexpr Palette IconPalette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                 0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

constexpr int FaceStroke = 7;
constexpr int FaceGround = 8;
// Sized to hold the glyph of any key with room for the button's bevel.
constexpr int MaxFaceSide = 32;

// A 40-byte info header for an uncompressed 4-bit image.
void putInfoHeader(QByteArray &out, int width, int height, int imageSize, int resolution)
{
    put32(out, 40);
    put32(out, unsigned(width));
    // A positive height means that the rows are stored bottom first, which is the order
    // packNibbles writes.
    put32(out, unsigned(height));
    put16(out, 1); // planes
    put16(out, 4); // bits per pixel
    put32(out, 0); // no compression
    put32(out, unsigned(imageSize));
    put32(out, unsigned(resolution));
    put32(out, unsigned(resolution));
    // Zero stands for the full 16 entries of a 4-bit image, so the whole palette must follow the
    // header.
    put32(out, 0); // colours used: all
    put32(out, 0); // important colours: all
}

// Appends 4 bytes an entry, 64 in all, in the file's blue, green, red order: 0x800000 is written
// as 00 00 80 00.
void putPalette(QByteArray &out, const Palette &palette)
{
    for (unsigned rgb : palette) {
        out.append(char(rgb & 0xff));         // blue
        out.append(char((rgb >> 8) & 0xff));  // green
        out.append(char((rgb >> 16) & 0xff)); // red
        out.append('\0');
    }
}

// Bytes in one stored row, rounded up to a multiple of 4 as the format requires. A row 10 pixels
// wide at 4 bits has 40 bits: (40 + 31) / 32 = 2 words, so 8 bytes.
int stride(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// Packs rows of palette indices, bottom row first, two pixels a byte with
// the left one in the high half, each row padded with zeros.
QByteArray packNibbles(const QList<QList<int>> &pixels, int width)
{
    QByteArray out;
    const int rowBytes = stride(width, 4);
    for (qsizetype y = pixels.size() - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        // Indices must lie in 0..15, or they would spill into the neighbouring pixel. A left pixel
        // 7 and a right pixel 8 share the byte 0x78.
        for (int x = 0; x < width; ++x)
            row[x / 2] = char(row[x / 2] | (pixels[y][x] << (x % 2 ? 0 : 4)));
        out += row;
    }
    return out;
}

// Once this returns true there is at least one row and all have the same width, so callers may use
// rows.first() and index every row up to that width.
bool checkRectangle(const QStringList &rows, int maxSide, QString *error)
{
    if (rows.isEmpty()) {
        *error = QStringLiteral("no pixel rows");
        return false;
    }
    const qsizetype width = rows.first().size();
    if (rows.size() > maxSide || width > maxSide) {
        *error = QStringLiteral("larger than %1 x %1").arg(maxSide);
        return false;
    }
    for (qsizetype y = 0; y < rows.size(); ++y) {
        // The row number in the message counts from 1 over the rows parsePixelMap kept, so
        // comments and blank lines in the source are not included.
        if (rows[y].size() != width) {
            *error = QStringLiteral("row %1 is %2 wide, not %3")
                         .arg(y + 1)
                         .arg(rows[y].size())
                         .arg(width);
            return false;
        }
    }
    return true;
}

} // namespace

// Each name here needs a faces/<name>.txt in the source folder, or buildPictures reports it as
// unreadable.
QStringList faceNames()
{
    return {QStringLiteral("1"),    QStringLiteral("2"), QStringLiteral("3"),
            QStringLiteral("4"),    QStringLiteral("5"), QStringLiteral("6"),
            QStringLiteral("7"),    QStringLiteral("8"), QStringLiteral("9"),
            QStringLiteral("star"), QStringLiteral("0"), QStringLiteral("hash")};
}

QStringList parsePixelMap(const QByteArray &text)
{
    QStringList rows;
    for (const QByteArray &line : text.split('\n')) {
        // Trimming comes before the tests, so an indented ';' line is still a comment, and the
        // carriage return of a Windows line end is dropped too.
        const QString row = QString::fromLatin1(line).trimmed();
        if (row.isEmpty() || row.startsWith(u';'))
            continue;
        rows.append(row);
    }
    return rows;
}

QByteArray faceBitmap(const QStringList &rows, QString *error)
{
    if (!checkRectangle(rows, MaxFaceSide, error))
        return {};
    const int width = int(rows.first().size());
    const int height = int(rows.size());
    QList<QList<int>> pixels;
    for (int y = 0; y < height; ++y) {
        QList<int> line;
        for (int x = 0; x < width; ++x) {
            const QChar ch = rows[y][x];
            if (ch != u'#' && ch != u'.') {
                *error = QStringLiteral("row %1, column %2: '%3' is neither '#' nor '.'")
                             .arg(y + 1)
                             .arg(x + 1)
                             .arg(ch);
                return {};
            }
            line.append(ch == u'#' ? FaceStroke : FaceGround);
        }
        pixels.append(line);
    }

    // File header, info header and 16 palette entries of 4 bytes: the pixels start at byte 118.
    constexpr int pixelOffset = 14 + 40 + 16 * 4;
    // The padding of each row counts: a 20 x 24 face takes 12 bytes a row, 288 in all, and the
    // file is 118 + 288 = 406 bytes.
    const int imageSize = stride(width, 4) * height;
    QByteArray out;
    out.append("BM");
    put32(out, unsigned(pixelOffset + imageSize));
    put32(out, 0); // reserved
    put32(out, pixelOffset);
    putInfoHeader(out, width, height, imageSize, 3780); // 96 pixels per inch
    putPalette(out, FacePalette);
    out += packNibbles(pixels, width);
    return out;
}

QByteArray iconFile(const QStringList &rows, QString *error, int side)
{
    // An empty map is refused here, even when the caller passes its row count, 0, as the side.
    if (!checkRectangle(rows, side, error))
        return {};
    // The check above only sets an upper limit; this one refuses maps that are too small or not
    // square, such as 16 x 16 for a side of 32.
    if (rows.size() != side || rows.first().size() != side) {
        *error = QStringLiteral("the icon must be %1 x %1").arg(side);
        return {};
    }
    QList<QList<int>> pixels;
    QList<QList<int>> mask;
    for (int y = 0; y < side; ++y) {
        QList<int> line;
        QList<int> maskLine;
        for (int x = 0; x < side; ++x) {
            const QChar ch = rows[y][x];
            bool ok = false;
            // Upper and lower case digits both work: 'a' and 'A' give 10.
            const int index = QString(ch).toInt(&ok, 16);
            if (ch == u'.') {
                // Transparent: black under a set mask bit, so the screen shows through.
                line.append(0);
                maskLine.append(1);
            } else if (ok) {
                line.append(index);
                maskLine.append(0);
            } else {
                *error = QStringLiteral("row %1, column %2: '%3' is neither a hex digit nor '.'")
                             .arg(y + 1)
                             .arg(x + 1)
                             .arg(ch);
                return {};
            }
        }
        pixels.append(line);
        mask.append(maskLine);
    }

    QByteArray maskBits;
    // The mask has one bit a pixel and the same 4-byte rounding: a side of 16 fills 2 bytes and
    // pads 2 more.
    const int maskStride = stride(side, 1);
    for (int y = side - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        // The leftmost pixel is the highest bit of its byte: x = 10 goes to byte 1, bit 5.
        for (int x = 0; x < side; ++x)
            row[x / 8] = char(row[x / 8] | (mask[y][x] << (7 - x % 8)));
        maskBits += row;
    }
    const QByteArray colourBits = packNibbles(pixels, side);

    QByteArray image;
    // An icon's header counts the colour rows and the mask rows together, hence the doubled
    // height. For a side of 32 the two parts take 512 + 128 = 640 bytes.
    putInfoHeader(image, side, 2 * side, int(colourBits.size() + maskBits.size()), 0);
    putPalette(image, IconPalette);
    image += colourBits;
    image += maskBits;

    // A 6-byte directory header and one 16-byte entry; the image follows at once, so this is also
    // its offset in the file.
    constexpr int directorySize = 6 + 16;
    QByteArray out;
    put16(out, 0); // reserved
    put16(out, 1); // an icon
    put16(out, 1); // one image
    // Width and height have one byte each; 256 is stored as 0, which the format reads as 256.
    out.append(char(side));
    out.append(char(side));
    out.append(char(16)); // colours
    out.append('\0');
    put16(out, 1); // planes
    put16(out, 4); // bits per pixel
    // Covers headers, palette, colours and mask: 40 + 64 + 640 = 744 bytes for a side of 32.
    put32(out, unsigned(image.size()));
    put32(out, directorySize);
    out += image;
    return out;
}

QString buildPictures(const QString &sourceDir, const QString &outputDir)
{
    const QDir source(sourceDir);
    const QDir output(outputDir);
    QString problems;
    // Makes one picture. A failure adds a line to problems and returns from the lambda only, so
    // the remaining pictures are still built.
    auto build = [&](const QString &from, const QString &to, auto convert) {
        QFile in(source.filePath(from));
        if (!in.open(QIODevice::ReadOnly)) {
            problems += QStringLiteral("%1: cannot read\n").arg(in.fileName());
            return;
        }
        QString error;
        const QByteArray bytes = convert(parsePixelMap(in.readAll()), &error);
        if (bytes.isEmpty()) {
            problems += QStringLiteral("%1: %2\n").arg(in.fileName(), error);
            return;
        }
        QFile out(output.filePath(to));
        // The folder is created before the file is opened, because QFile does not create missing
        // folders.
        if (!QDir().mkpath(QFileInfo(out.fileName()).path()) ||
            !out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(bytes) != bytes.size())
            problems += QStringLiteral("%1: cannot write\n").arg(out.fileName());
    };
    for (const QString &name : faceNames())
        build(QStringLiteral("faces/%1.txt").arg(name), QStringLiteral("faces/%1.bmp").arg(name),
              faceBitmap);
    // The lambda supplies the default side of 32: build calls convert with two arguments, and a
    // default argument is lost when a function is passed by pointer.
    build(QStringLiteral("icon/icon.txt"), QStringLiteral("icon/icon.ico"),
          [](const QStringList &rows, QString *error) { return iconFile(rows, error); });
    return problems;
}

} // namespace picgen
