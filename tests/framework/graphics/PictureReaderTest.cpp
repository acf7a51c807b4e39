#include "framework/core/Filer.h"
#include "framework/core/MemoryStream.h"
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Icon.h"
#include "platform/LittleEndian.h"
#include "tests/support/AssetFiles.h"
#include "tests/support/RecordingFiler.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Overwrites four bytes in place, low byte first, so 745 (0x2E9) becomes E9 02 00 00. The array is
// not grown: at + 3 must already lie inside it.
void set32(QByteArray &b, int at, unsigned v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Keeps the low 16 bits of v only: 60000 (0xEA60) is stored as 60 EA.
void set16(QByteArray &b, int at, unsigned v)
{
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
}

// A bitmap file around the given palette (0xRRGGBB) and packed pixel rows.
QByteArray bitmapFile(int width, int height, int bits, const QList<unsigned> &palette,
                      const QByteArray &rows)
{
    QByteArray b("BM");
    // Pixels follow the 14-byte file header, the 40-byte info header and 4 bytes per palette
    // colour, so two colours put them at 62. The rows are appended unchecked; the caller pads each
    // to a multiple of 4 bytes and puts them in file order.
    const unsigned offset = 14 + 40 + 4 * unsigned(palette.size());
    put32(b, offset + unsigned(rows.size()));
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, unsigned(width));
    // A negative height passes through as two's complement, -2 as 0xFFFFFFFE, which marks a file
    // whose top row comes first.
    put32(b, unsigned(height));
    put16(b, 1);
    put16(b, unsigned(bits));
    put32(b, 0);
    put32(b, unsigned(rows.size()));
    put32(b, 0);
    put32(b, 0);
    put32(b, unsigned(palette.size()));
    put32(b, 0);
    // Palette entries are stored blue, green, red, zero: 0xFF0000 is written as 00 00 FF 00.
    for (unsigned c : palette)
        b.append(char(c & 0xff)).append(char((c >> 8) & 0xff)).append(char(c >> 16)).append('\0');
    return b + rows;
}

// A 4 x 2 bitmap of 8-bit run-length rows: red below, green above.
QByteArray runLengthFile()
{
    QByteArray b = bitmapFile(4, 2, 8, {0x000000, 0xFF0000, 0x00FF00},
                              QByteArray("\x04\x01\0\0\x04\x02\0\x01", 8));
    set32(b, 30, 1);
    return b;
}

// The caller owns the stream. Writing leaves the position at the end, so it is put back to 0 for
// the reader under test to start at the first byte.
std::unique_ptr<TMemoryStream> streamOf(const QByteArray &bytes)
{
    auto s = std::make_unique<TMemoryStream>();
    s->WriteBuffer(bytes.constData(), bytes.size());
    s->SetPosition(0);
    return s;
}

// Copies the stream's whole contents from the start, wherever its position is.
QByteArray bytesOf(TMemoryStream &s)
{
    return QByteArray(static_cast<const char *>(s.Memory()), s.Size());
}

// One 32 x 32 icon image with a 32-bit colour plane: alpha as given, mask all
// transparent (which the alpha channel overrides whenever it is in use).
QByteArray icon32(unsigned argb, int side = 32)
{
    QByteArray dib;
    put32(dib, 40);
    put32(dib, unsigned(side));
    // An icon image's height counts the colour rows and the mask rows together, hence twice the
    // side.
    put32(dib, unsigned(2 * side));
    put16(dib, 1);
    put16(dib, 32);
    for (int i = 0; i < 6; ++i)
        put32(dib, 0);
    for (int i = 0; i < side * side; ++i)
        put32(dib, argb);
    // Mask rows hold one bit per pixel, padded to 4 bytes: side 16 gives 47 / 32 * 4 = 4 bytes a
    // row and 64 in total, side 32 gives 4 a row and 128 in total.
    dib += QByteArray((side + 31) / 32 * 4 * side, '\xff');
    return dib;
}

QByteArray iconFileOf(const QList<QByteArray> &images)
{
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, unsigned(images.size()));
    // The first image follows the 6-byte header and one 16-byte entry per image, so with three
    // images it starts at 54. Each further offset adds the size of the image before it.
    unsigned offset = 6 + 16 * unsigned(images.size());
    for (const QByteArray &image : images) {
        // The first 8 bytes of the entry, width and height among them, stay zero, so the sizes the
        // tests expect have to come from the images themselves.
        out.append(QByteArray(8, '\0'));
        put32(out, unsigned(image.size()));
        put32(out, offset);
        offset += unsigned(image.size());
    }
    for (const QByteArray &image : images)
        out += image;
    return out;
}

// Loads good, then bad: bad is refused with a message that starts with
// prefix, and the picture still holds good.
void expectRefused(TPictureFile &picture, const QByteArray &good, const QByteArray &bad,
                   QStringView prefix)
{
    // Loading good stays outside the try block: if that throws, the test fails there instead of
    // passing as a refusal.
    picture.setData(good);
    try {
        picture.setData(bad);
        // This failure does not end the function, so an accepted file is also reported by the data
        // comparison below.
        ADD_FAILURE() << "accepted";
    } catch (const EInvalidGraphic &e) {
        EXPECT_TRUE(e.Message().startsWith(prefix)) << qPrintable(e.Message());
    }
    EXPECT_EQ(picture.data(), good) << "a refused file changes nothing";
}

} // namespace

TEST(BitmapReader, DecodesEachPixelFormatAndRowOrder)
{
    const QRgb K = qRgb(0, 0, 0), W = qRgb(255, 255, 255), R = qRgb(255, 0, 0), G = qRgb(0, 255, 0),
               B = qRgb(0, 0, 255);
    const struct {
        const char *what;
        int width, height, bits;
        QList<unsigned> palette;
        QByteArray rows;
        QList<QRgb> topDownPixels;
        int compression = 0;
    } cases[] = {
        {"1-bit, bottom row first",
         3,
         2,
         1,
         {0x000000, 0xFFFFFF},
         QByteArray("\xa0\0\0\0\x40\0\0\0", 8),
         {K, W, K, W, K, W}},
        {"4-bit, top row first",
         3,
         -2,
         4,
         {0x000000, 0xFF0000, 0x00FF00, 0x0000FF},
         QByteArray("\x12\x30\0\0\x00\x20\0\0", 8),
         {R, G, B, K, K, G}},
        {"8-bit, short palette",
         2,
         2,
         8,
         {0xFF0000, 0x00FF00, 0x0000FF},
         QByteArray("\x02\x01\0\0\x00\x02\0\0", 8),
         {R, B, B, G}},
        {"an index past a short palette reads black",
         1,
         1,
         8,
         {0xFFFFFF},
         QByteArray("\x05\0\0\0", 4),
         {K}},
        {"24-bit",
         2,
         2,
         24,
         {},
         QByteArray("\xff\0\0\0\xff\0\0\0\0\0\xff\xff\xff\xff\0\0", 16),
         {R, W, B, G}},
        {"32-bit ignores the fourth byte",
         1,
         2,
         32,
         {},
         QByteArray("\0\0\xff\0\xff\0\0\x7f", 8),
         {B, R}},
        {"16-bit, five bits each",
         2,
         1,
         16,
         {},
         QByteArray("\0\x7c\x1f\0", 4),
         {qRgb(0xf8, 0, 0), qRgb(0, 0, 0xf8)}},
        {"16-bit, bit fields 5-6-5",
         2,
         1,
         16,
         {0x00F800, 0x0007E0, 0x00001F},
         QByteArray("\0\xf8\xe0\x07", 4),
         {qRgb(0xf8, 0, 0), qRgb(0, 0xfc, 0)},
         3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TBitmap bitmap;
        QByteArray file = bitmapFile(c.width, c.height, c.bits, c.palette, c.rows);
        if (c.compression) {
            // The palette's place holds the three colour masks.
            set32(file, 30, unsigned(c.compression));
            set32(file, 46, 0);
        }
        bitmap.setData(file);
        ASSERT_EQ(bitmap.Width(), c.width);
        ASSERT_EQ(bitmap.Height(), std::abs(c.height));
        QList<QRgb> pixels;
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                pixels.append(bitmap.image().pixel(x, y));
        EXPECT_EQ(pixels, c.topDownPixels);
    }

    TBitmap runLength;
    runLength.setData(runLengthFile());
    EXPECT_EQ(runLength.image().pixel(0, 0), G);
    EXPECT_EQ(runLength.image().pixel(3, 1), R);
}

TEST(BitmapReader, RefusesMalformedFiles)
{
    const QByteArray face = readAsset(QStringLiteral("faces/1.bmp"));
    ASSERT_EQ(face.size(), 566);
    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"no signature", [](QByteArray &b) { b[0] = 'M'; }},
        {"shorter than the file header", [](QByteArray &b) { b.truncate(10); }},
        {"cut inside the info header", [](QByteArray &b) { b.truncate(30); }},
        {"header size 12", [](QByteArray &b) { set32(b, 14, 12); }},
        {"header size huge", [](QByteArray &b) { set32(b, 14, 0x7fffffff); }},
        {"width 0", [](QByteArray &b) { set32(b, 18, 0); }},
        {"width negative", [](QByteArray &b) { set32(b, 18, unsigned(-28)); }},
        {"width huge", [](QByteArray &b) { set32(b, 18, 4097); }},
        {"height 0", [](QByteArray &b) { set32(b, 22, 0); }},
        {"height huge", [](QByteArray &b) { set32(b, 22, 0x40000000); }},
        {"height hugely negative", [](QByteArray &b) { set32(b, 22, 0x80000000u); }},
        {"two planes", [](QByteArray &b) { set16(b, 26, 2); }},
        {"2 bits per pixel", [](QByteArray &b) { set16(b, 28, 2); }},
        {"bit fields", [](QByteArray &b) { set32(b, 30, 3); }},
        {"more palette colours than indices", [](QByteArray &b) { set32(b, 46, 17); }},
        {"palette past the end", [](QByteArray &b) { b.truncate(100); }},
        {"pixel offset past the end", [](QByteArray &b) { set32(b, 10, 0xfffffff0u); }},
        {"last pixel row cut short", [](QByteArray &b) { b.chop(1); }},
        {"rows for a taller picture", [](QByteArray &b) { set32(b, 22, 29); }},
        {"run-length rows past the end",
         [](QByteArray &b) {
             b = runLengthFile();
             b.chop(4);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = face;
        c.damage(bad);
        TBitmap bitmap;
        expectRefused(bitmap, face, bad, u"Bitmap image is not valid: ");
        EXPECT_EQ(bitmap.Width(), 28);
    }
}

TEST(BitmapReader, StoredFormIsLengthThenFile)
{
    const QByteArray face = readAsset(QStringLiteral("faces/5.bmp"));
    TBitmap source;
    RecordingFiler filer;
    source.DefineProperties(&filer);
    EXPECT_EQ(filer.name, "Data");
    EXPECT_FALSE(filer.hasData) << "an empty picture stores nothing";

    source.setData(face);
    // Defined again because hasData is recorded at the time of the call, when the picture was
    // still empty.
    source.DefineProperties(&filer);
    EXPECT_TRUE(filer.hasData);
    TMemoryStream stored;
    filer.write(&stored);
    // A 4-byte count and the 598-byte file; 598 is 0x256, stored as 56 02 00 00.
    EXPECT_EQ(stored.Size(), 602);
    EXPECT_EQ(bytesOf(stored), QByteArray("\x56\x02\0\0", 4) + face);

    // Read back from a stream with more after the value: only the value is taken.
    stored.WriteBuffer("tail", 4);
    stored.SetPosition(0);
    TBitmap copy;
    int changes = 0;
    QObject::connect(&copy, &TBitmap::changed, [&] { ++changes; });
    // The filer now holds the reader of copy; without this call filer.read would go to source.
    copy.DefineProperties(&filer);
    filer.read(&stored);
    EXPECT_EQ(copy.data(), face);
    EXPECT_EQ(stored.Position(), 602);
    // One load signals one change.
    EXPECT_EQ(changes, 1);

    // A length claiming more than is left is refused before anything is read.
    auto claim = streamOf(QByteArray("\xff\xff\xff\x7f", 4) + face);
    EXPECT_THROW(copy.ReadData(claim.get()), EReadError);
    // Two bytes cannot hold the 4-byte count, so this fails while the count itself is being read.
    auto shortLength = streamOf(QByteArray("\x56\x02", 2));
    EXPECT_THROW(copy.ReadData(shortLength.get()), EReadError);
    EXPECT_EQ(copy.data(), face);
}

TEST(BitmapReader, AssignCopiesEmptiesOrRefuses)
{
    TBitmap a, b;
    a.setData(readAsset(QStringLiteral("faces/hash.bmp")));
    int notified = 0;
    b.OnChange.set([&](QObject *sender) {
        EXPECT_EQ(sender, &b);
        ++notified;
    });
    b.Assign(&a);
    EXPECT_EQ(b.data(), a.data());
    EXPECT_EQ(b.image(), a.image());
    a.Clear();
    EXPECT_FALSE(b.Empty()) << "a copy, not a view";
    b.Assign(nullptr);
    EXPECT_TRUE(b.Empty());
    EXPECT_FALSE(b.TransparentColor().isValid());
    // One for the copy and one for the emptying. Clearing a must not notify b, since they share no
    // picture.
    EXPECT_EQ(notified, 2);
    TIcon icon;
    EXPECT_THROW(b.Assign(&icon), EConvertError);
}

TEST(BitmapReader, TransparentImageClearsTheGroundOnly)
{
    TBitmap face;
    face.LoadFromFile(assetPath(QStringLiteral("faces/8.bmp")));
    const QImage see = face.transparentImage();
    int strokes = 0, clear = 0;
    for (int y = 0; y < see.height(); ++y)
        for (int x = 0; x < see.width(); ++x) {
            const QRgb p = see.pixel(x, y);
            // qRgb gives alpha 255, so only opaque black counts as a stroke and a cleared black
            // pixel is not counted twice.
            strokes += p == qRgb(0, 0, 0);
            clear += qAlpha(p) == 0;
        }
    // Guards against a blank result, which would satisfy the sum below with clear pixels alone.
    EXPECT_GT(strokes, 40);
    // The two counts add up to all 870 pixels only if none is half transparent or of a third
    // colour.
    EXPECT_EQ(strokes + clear, 30 * 29);
}

TEST(BitmapReader, LoadFromStreamTakesTheRestOfTheStream)
{
    const QByteArray face = readAsset(QStringLiteral("faces/2.bmp"));
    auto s = streamOf(QByteArray("junk") + face);
    // Loading starts at the current position, so the 4 bytes of "junk" must not reach the bitmap.
    s->SetPosition(4);
    TBitmap bitmap;
    bitmap.LoadFromStream(s.get());
    EXPECT_EQ(bitmap.data(), face);
    TMemoryStream out;
    bitmap.SaveToStream(&out);
    EXPECT_EQ(bytesOf(out), face);
    bitmap.LoadFromStream(s.get()); // nothing left: empty
    EXPECT_TRUE(bitmap.Empty());
}

TEST(IconReader, ReadsTheProgramIcon)
{
    const QByteArray file = readAsset(QStringLiteral("icon/icon.ico"));
    TIcon icon;
    RecordingFiler filer;
    icon.DefineProperties(&filer);
    EXPECT_EQ(filer.name, "Data");
    EXPECT_FALSE(filer.hasData);
    auto s = streamOf(file);
    filer.read(s.get()); // the whole stream is the value
    EXPECT_EQ(icon.data(), file);
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), 32);
    icon.DefineProperties(&filer);
    EXPECT_TRUE(filer.hasData);
    TMemoryStream stored;
    filer.write(&stored);
    EXPECT_EQ(bytesOf(stored), file) << "no length in front";
    const QIcon qicon = icon.toQIcon();
    EXPECT_FALSE(qicon.isNull());
    // QImage comparison takes the format into account, so the pixmap's image is converted before
    // it is compared.
    EXPECT_EQ(qicon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32), icon.image());

    TIcon copy;
    copy.Assign(&icon);
    EXPECT_EQ(copy.data(), file);
    TBitmap bitmap;
    EXPECT_THROW(copy.Assign(&bitmap), EConvertError);
}

TEST(IconReader, LargestImageAlphaAndPng)
{
    QImage png(48, 48, QImage::Format_ARGB32);
    png.fill(qRgba(0, 0, 255, 128));
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");

    TIcon icon;
    icon.setData(iconFileOf({icon32(0x80ff0000, 16), pngBytes, icon32(0x00ff0000)}));
    ASSERT_EQ(icon.images().size(), 3);
    EXPECT_EQ(icon.image().size(), QSize(48, 48)) << "the largest image";
    EXPECT_EQ(icon.image().pixel(0, 0), qRgba(0, 0, 255, 128));
    EXPECT_EQ(icon.images()[0].pixel(3, 3), qRgba(255, 0, 0, 0x80)) << "alpha channel in use";
    EXPECT_EQ(qAlpha(icon.images()[2].pixel(3, 3)), 0) << "no alpha: the mask decides";

    QByteArray opaqueMask = icon32(0x00ff0000);
    opaqueMask.chop(128);
    opaqueMask += QByteArray(128, '\0');
    icon.setData(iconFileOf({opaqueMask}));
    EXPECT_EQ(icon.image().pixel(3, 3), qRgb(255, 0, 0)) << "no alpha, an opaque mask: opaque";
}

TEST(IconReader, RefusesMalformedFiles)
{
    const QByteArray good = readAsset(QStringLiteral("icon/icon.ico"));
    ASSERT_EQ(good.size(), 766);
    QByteArray hugePng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x06\0\0\0",
                       29);
    QByteArray brokenPng("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0garbage",
                         36);
    const struct {
        const char *what;
        std::function<void(QByteArray &)> damage;
    } cases[] = {
        {"reserved field set", [](QByteArray &b) { set16(b, 0, 1); }},
        {"a cursor, not an icon", [](QByteArray &b) { set16(b, 2, 2); }},
        {"no images", [](QByteArray &b) { set16(b, 4, 0); }},
        {"directory past the end", [](QByteArray &b) { set16(b, 4, 60000); }},
        {"shorter than its directory", [](QByteArray &b) { b.truncate(20); }},
        {"image past the end", [](QByteArray &b) { set32(b, 14, 745); }},
        {"image offset past the end", [](QByteArray &b) { set32(b, 18, 0xfffffff0u); }},
        {"image inside the directory", [](QByteArray &b) { set32(b, 18, 2); }},
        {"16 bits per pixel", [](QByteArray &b) { set16(b, 36, 16); }},
        {"more palette colours than indices", [](QByteArray &b) { set32(b, 54, 17); }},
        {"mask cut short",
         [](QByteArray &b) {
             set32(b, 14, 700);
             b.truncate(722);
         }},
        {"pixel rows cut short",
         [](QByteArray &b) {
             set32(b, 14, 200);
             b.truncate(222);
         }},
        {"palette cut short",
         [](QByteArray &b) {
             set32(b, 14, 50);
             b.truncate(72);
         }},
        {"PNG claiming a huge picture", [hugePng](QByteArray &b) { b = iconFileOf({hugePng}); }},
        {"PNG that does not decode", [brokenPng](QByteArray &b) { b = iconFileOf({brokenPng}); }},
        {"a damaged second image",
         [](QByteArray &b) {
             QByteArray second = icon32(0xff000000);
             set16(second, 14, 3);
             b = iconFileOf({icon32(0xff000000), second});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        c.damage(bad);
        TIcon icon;
        expectRefused(icon, good, bad, u"Icon image is not valid: ");
    }
}
