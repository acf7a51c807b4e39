// Decodes the key faces and the program icon as the program does at start
// (each once, in a fresh process), and then again ROUNDS times; prints the
// time of the first pass and of one pass after it. Run under callgrind
// with --first only, the first pass is the program's start-up share:
//
//   picture_bench ASSETS_DIR [ROUNDS]            (default 200)
//   valgrind --tool=callgrind --collect-atstart=no
//       --toggle-collect='decodeAll*' picture_bench ASSETS_DIR 0   (one line)
#include "framework/graphics/Bitmap.h"
#include "framework/graphics/Icon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

QList<QByteArray> readAll(const QString &assets)
{
    QList<QByteArray> files;
    const QDir faces(assets + QStringLiteral("/faces"));
    for (const QString &name : faces.entryList({QStringLiteral("*.bmp")})) {
        QFile file(faces.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.append(file.readAll());
    }
    QFile icon(assets + QStringLiteral("/icon/icon.ico"));
    if (icon.open(QIODevice::ReadOnly))
        files.append(icon.readAll());
    return files;
}

} // namespace

// Not static, so that callgrind can be told to count it alone.
Q_DECL_EXPORT Q_NEVER_INLINE int decodeAll(const QList<QByteArray> &files)
{
    int pixels = 0;
    for (qsizetype i = 0; i + 1 < files.size(); ++i) {
        TBitmap face;
        face.setData(files[i]);
        pixels += face.Width() * face.Height();
    }
    TIcon icon;
    icon.setData(files.back());
    return pixels + icon.Width() * icon.Height();
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: picture_bench ASSETS_DIR [ROUNDS]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QList<QByteArray> files = readAll(QString::fromLocal8Bit(argv[1]));
    if (files.size() < 2) {
        std::fprintf(stderr, "picture_bench: no pictures in %s\n", argv[1]);
        return 1;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    QElapsedTimer timer;
    timer.start();
    const int pixels = decodeAll(files);
    const qint64 first = timer.nsecsElapsed();
    timer.restart();
    for (int i = 0; i < rounds; ++i)
        decodeAll(files);
    const qint64 rest = timer.nsecsElapsed();
    std::printf("%lld pictures, %d pixels: first pass %.3f ms",
                static_cast<long long>(files.size()), pixels, double(first) / 1e6);
    if (rounds > 0)
        std::printf(", then %.3f ms a pass", double(rest) / 1e6 / rounds);
    std::printf("\n");
    return 0;
}
