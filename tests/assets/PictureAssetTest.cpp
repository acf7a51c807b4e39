/*
 * Checks the stored key faces and the program icon at three levels: the raw bytes of the files,
 * the pixels after loading through TBitmap and TIcon, and the picture tool's output from the text
 * maps. The face tests loop over one table of sizes and letters. The raw checks work out file
 * offsets by hand, so they do not depend on the loaders. The last tests hold the committed files
 * to their maps byte for byte and make the tool refuse bad maps with a message.
 */
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Icon.h"
#include "tests/support/AssetFiles.h"
#include "tools/picgen/PictureGen.h"

#include <QRect>
#include <gtest/gtest.h>

namespace {

// Sizes are in pixels. The letters are the line above the digit, empty where the face has none,
// and the name is also the file's name under faces.
struct Face {
    const char *name;
    int width, height;
    const char *letters;
};

const Face faces[] = {
    {"1", 28, 28, ""},     {"2", 30, 29, "ABC"}, {"3", 30, 28, "DEF"},  {"4", 29, 28, "GHI"},
    {"5", 31, 30, "JKL"},  {"6", 30, 29, "MNO"}, {"7", 30, 29, "PQRS"}, {"8", 30, 29, "TUV"},
    {"9", 31, 29, "WXYZ"}, {"star", 30, 29, ""}, {"0", 30, 28, ""},     {"hash", 30, 29, ""},
};

// Turns 0xRRGGBB colours into four-byte entries in the order blue, green, red, zero: 0xFF0000
// becomes 00 00 FF 00.
QByteArray palette(std::initializer_list<unsigned> rgb)
{
    QByteArray out;
    for (unsigned c : rgb)
        out.append(char(c & 0xff)).append(char((c >> 8) & 0xff)).append(char(c >> 16)).append('\0');
    return out;
}

// The faces use only index 7, black, for strokes and index 8, grey, for the ground. Black is also
// at index 0, so comparing colours alone would not show which index a file uses.
const QByteArray facePalette =
    palette({0x000000, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x000000,
             0xC0C0C0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
const QByteArray standardPalette =
    palette({0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
             0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF});

// The palette index of a face's pixel (x, y), y counted from the top.
int faceIndex(const QByteArray &bmp, int height, int x, int y)
{
    // 118 is 14 + 40 bytes of headers plus 64 of palette. A row takes 16 bytes, since 28 to 31
    // pixels at half a byte each are padded to a multiple of four, and the bottom row comes first.
    // At height 28, pixel (3, 27) is in byte 118 + 0 + 1 = 119.
    const uchar b = uchar(bmp[118 + 16 * (height - 1 - y) + x / 2]);
    // The left pixel of each pair is in the high four bits.
    return x % 2 ? b & 15 : b >> 4;
}

// The smallest rectangle holding every stroke of the face within rows
// [top, bottom].
QRect strokeBounds(const QImage &face, int top, int bottom)
{
    // Stays null when no black pixel is found, which is how the test recognises a face without
    // letters.
    QRect box;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < face.width(); ++x)
            if (qGray(face.pixel(x, y)) == 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// How many runs of stroked columns, separated by blank columns, lie in rows
// [top, bottom]: one per letter.
int columnRuns(const QImage &face, int top, int bottom)
{
    int runs = 0;
    bool inRun = false;
    for (int x = 0; x < face.width(); ++x) {
        bool stroked = false;
        for (int y = top; y <= bottom; ++y)
            stroked = stroked || qGray(face.pixel(x, y)) == 0;
        // Counts only the step from a blank column to a stroked one: blank, stroked, stroked,
        // blank, stroked gives 2. Letters that touched would count as one.
        runs += stroked && !inRun;
        inRun = stroked;
    }
    return runs;
}

} // namespace

TEST(KeyFaces, FileLayoutPaletteAndColours)
{
    for (const Face &face : faces) {
        SCOPED_TRACE(face.name);
        const QByteArray bmp = readAsset(QStringLiteral("faces/%1.bmp").arg(face.name));
        // Height 28 gives 118 + 448 = 566 bytes, height 30 gives 598.
        const unsigned fileSize = 118 + 16 * face.height;
        ASSERT_EQ(bmp.size(), qsizetype(fileSize));
        EXPECT_EQ(bmp.left(2), "BM");
        // Pairs of offset and 32-bit little-endian value. The fields at 26 and 28 are only 16 bits
        // wide, so they are checked apart below.
        const unsigned fields[][2] = {{2, fileSize},
                                      {6, 0},
                                      {10, 118},
                                      {14, 40},
                                      {18, unsigned(face.width)},
                                      {22, unsigned(face.height)},
                                      {30, 0},
                                      {34, 16u * face.height},
                                      {38, 3780},
                                      {42, 3780},
                                      {46, 0},
                                      {50, 0}};
        for (const auto &[offset, value] : fields)
            EXPECT_EQ(le32(bmp, int(offset)), value) << "at offset " << offset;
        EXPECT_EQ(le16(bmp, 26), 1u) << "planes";
        EXPECT_EQ(le16(bmp, 28), 4u) << "bits per pixel";
        EXPECT_EQ(bmp.mid(54, 64), facePalette);

        for (int y = 0; y < face.height; ++y)
            for (int x = 0; x < face.width; ++x) {
                const int index = faceIndex(bmp, face.height, x, y);
                ASSERT_TRUE(index == 7 || index == 8)
                    << "index " << index << " at " << x << "," << y;
            }
        EXPECT_EQ(faceIndex(bmp, face.height, 0, face.height - 1), 8) << "bottom-left is ground";
    }
}

TEST(KeyFaces, FiguresStandWhereTheKeypadExpectsThem)
{
    for (const Face &face : faces) {
        SCOPED_TRACE(face.name);
        TBitmap bitmap;
        bitmap.LoadFromFile(assetPath(QStringLiteral("faces/%1.bmp").arg(face.name)));
        ASSERT_EQ(bitmap.Width(), face.width);
        ASSERT_EQ(bitmap.Height(), face.height);
        // The grey of palette index 8, which the raw test finds at the bottom left.
        EXPECT_EQ(bitmap.TransparentColor(), QColor(0xC0, 0xC0, 0xC0));
        const QImage &image = bitmap.image();
        const QString name = QString::fromLatin1(face.name);

        if (name == u"star") {
            EXPECT_EQ(strokeBounds(image, 0, face.height - 1), QRect(10, 11, 10, 10));
            continue;
        }
        if (name == u"hash") {
            EXPECT_EQ(strokeBounds(image, 0, face.height - 1), QRect(9, 8, 12, 16));
            continue;
        }
        // The digit's first row. Letters fill rows top - 10 to top - 5 and the digit top to top +
        // 9: for top 16 that is 6 to 11 and 16 to 25, with 12 to 15 blank.
        const int top = face.height == 28 ? 15 : 16;
        // A digit spans left to left + 5, so its two edges add up to 2 * left + 5, or 29 for left
        // 12. The centring check compares such sums to stay clear of half pixels.
        const int left = name == u"4" ? 11 : 12;
        // Begins right below the letter rows, so a stray stroke in the gap would enlarge the box
        // and fail the test.
        const QRect digit = strokeBounds(image, top - 4, face.height - 1);
        if (name == u"1")
            EXPECT_EQ(digit, QRect(12, top, 4, 10)); // narrower, flag to the upper left
        else
            EXPECT_EQ(digit, QRect(left, top, 6, 10));

        const int letterCount = int(qstrlen(face.letters));
        const QRect letters = strokeBounds(image, 0, top - 5);
        if (letterCount == 0) {
            EXPECT_TRUE(letters.isNull()) << "no letter line";
            continue;
        }
        EXPECT_EQ(letters.top(), top - 10);
        EXPECT_EQ(letters.height(), 6);
        EXPECT_EQ(columnRuns(image, top - 10, top - 5), letterCount);
        // Centred over the digit, to within half a pixel.
        EXPECT_LE(std::abs((letters.left() + letters.right()) - (2 * left + 5)), 1);
    }
}

TEST(ProgramIcon, FileLayoutAndTransparency)
{
    const QByteArray ico = readAsset(QStringLiteral("icon/icon.ico"));
    // 22 bytes of directory, 40 of header, 64 of palette, 512 of four-bit pixels and 128 of mask
    // make 766.
    ASSERT_EQ(ico.size(), 766);
    // The length is given because the literal holds zero bytes. In it e8 02 is 744, the file less
    // this directory, and 0x16 is 22, where the image starts.
    const QByteArray directory("\0\0\1\0\1\0\x20\x20\x10\0\1\0\4\0\xe8\x02\0\0\x16\0\0\0", 22);
    EXPECT_EQ(ico.left(22), directory);
    // The height field is 64 because it covers the picture and its mask, 32 rows each; 640 is 512
    // + 128 bytes for the two.
    const unsigned header[][2] = {{22, 40}, {26, 32}, {30, 64}, {38, 0}, {42, 640},
                                  {46, 0},  {50, 0},  {54, 0},  {58, 0}};
    for (const auto &[offset, value] : header)
        EXPECT_EQ(le32(ico, int(offset)), value) << "at offset " << offset;
    EXPECT_EQ(le16(ico, 34), 1u);
    EXPECT_EQ(le16(ico, 36), 4u);
    EXPECT_EQ(ico.mid(62, 64), standardPalette);

    int maskBits = 0;
    // The mask starts at 62 + 64 + 512 = 638. A row of 32 bits fills four bytes exactly, so no
    // padding bits get into the count.
    for (int i = 638; i < 766; ++i)
        maskBits += std::popcount(unsigned(uchar(ico[i])));
    EXPECT_EQ(maskBits, 132);

    TIcon icon;
    icon.LoadFromFile(assetPath(QStringLiteral("icon/icon.ico")));
    const QImage image = icon.image();
    ASSERT_EQ(image.size(), QSize(32, 32));
    int transparent = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            transparent += qAlpha(image.pixel(x, y)) == 0;
    // The loader must give as many fully transparent pixels as the mask has set bits.
    EXPECT_EQ(transparent, 132);
    // Each key's shadow has its two outer corners cut away.
    for (int cx = 0; cx < 32; cx += 8)
        for (int cy = 0; cy < 32; cy += 8) {
            // Of the 16 cells of 8 x 8 pixels, three belong to the monogram, which leaves 13 keys.
            if (cx == 0 && cy < 24)
                continue; // the monogram's column
            EXPECT_EQ(qAlpha(image.pixel(cx + 7, cy)), 0) << cx << "," << cy;
            EXPECT_EQ(qAlpha(image.pixel(cx, cy + 7)), 0) << cx << "," << cy;
            EXPECT_EQ(image.pixel(cx + 7, cy + 7), qRgb(0x80, 0x80, 0x80));
        }
    EXPECT_EQ(image.pixel(10, 2), qRgb(0, 0xFF, 0xFF)) << "a cyan key face";
    EXPECT_EQ(image.pixel(3, 27), qRgb(0xFF, 0, 0)) << "the red thirteenth key";
    int red = 0, clear = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 8; ++x) {
            red += image.pixel(x, y) == qRgb(0xFF, 0, 0);
            clear += qAlpha(image.pixel(x, y)) == 0;
        }
    EXPECT_GT(red, 0);
    // With the two counts adding up to all 192 pixels, no other colour can be there.
    EXPECT_EQ(red + clear, 8 * 24) << "the monogram: red on a transparent ground";
}

TEST(Pictures, CommittedFilesAreWhatTheToolMakesFromTheirMaps)
{
    QString error;
    for (const QString &name : picgen::faceNames()) {
        SCOPED_TRACE(qPrintable(name));
        const QStringList map =
            picgen::parsePixelMap(readAsset(QStringLiteral("faces/%1.txt").arg(name)));
        EXPECT_EQ(picgen::faceBitmap(map, &error),
                  readAsset(QStringLiteral("faces/%1.bmp").arg(name)))
            << qPrintable(error) << " (rebuild with the regenerate_pictures target)";
    }
    const QStringList map = picgen::parsePixelMap(readAsset(QStringLiteral("icon/icon.txt")));
    EXPECT_EQ(picgen::iconFile(map, &error), readAsset(QStringLiteral("icon/icon.ico")))
        << qPrintable(error);
}

TEST(Pictures, ToolRefusesMapsItCannotDraw)
{
    // The icon flag chooses which of the tool's two functions gets the map. A refusal must show
    // twice, as an empty result and as a message.
    const struct {
        const char *map;
        bool icon;
    } bad[] = {
        {"##..\n#..\n", false}, // ragged
        {"#x\n..\n", false},    // unknown character
        {"; only a comment\n", false},
        {"0123\n4567\n", true}, // not 32 x 32
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.map);
        QString error;
        const QStringList rows = picgen::parsePixelMap(c.map);
        const QByteArray out =
            c.icon ? picgen::iconFile(rows, &error) : picgen::faceBitmap(rows, &error);
        EXPECT_TRUE(out.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    // The size is right and one character is wrong, so only that character can be refused. Indexes
    // 5 and 7 count from zero while the message counts from one: row 6, column 8.
    QStringList icon(32, QString(32, u'.'));
    icon[5][7] = u'g';
    QString error;
    EXPECT_TRUE(picgen::iconFile(icon, &error).isEmpty());
    EXPECT_TRUE(error.contains(u"row 6, column 8")) << qPrintable(error);
}
