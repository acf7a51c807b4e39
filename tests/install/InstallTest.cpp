// `cmake --install` into a scratch prefix: the program, a valid menu entry
// that names it and its icon, and the icon in the hicolor theme with the
// program icon's own pixels.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString runTool(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(60000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAll());
}

class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_prefix.isValid());
        int rc = 0;
        const QString log = runTool(QStringLiteral(VOX_CMAKE_COMMAND),
                                    {QStringLiteral("--install"), QStringLiteral(VOX_BUILD_DIR),
                                     QStringLiteral("--prefix"), m_prefix.path()},
                                    &rc);
        ASSERT_EQ(rc, 0) << qPrintable(log);
    }
    QString installed(const QString &relative) const { return m_prefix.filePath(relative); }

    QTemporaryDir m_prefix;
};

const QString desktopFile = QStringLiteral("share/applications/voxaline.desktop");
const QString iconTheme = QStringLiteral("share/icons/hicolor");

TEST_F(Install, PutsTheProgramItsMenuEntryAndItsIconInPlace)
{
    const QFileInfo program(installed(QStringLiteral("bin/voxaline")));
    EXPECT_TRUE(program.isFile() && program.isExecutable());
    EXPECT_TRUE(QFileInfo(installed(desktopFile)).isFile());
    EXPECT_TRUE(
        QFileInfo(installed(iconTheme + QStringLiteral("/32x32/apps/voxaline.png"))).isFile());
}

TEST_F(Install, MenuEntryIsValidAndStartsTheInstalledProgramWithItsIcon)
{
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    int rc = 0;
    const QString report = runTool(validator, {installed(desktopFile)}, &rc);
    EXPECT_EQ(rc, 0) << qPrintable(report);
    // Hints are advice; errors and warnings are faults.
    EXPECT_FALSE(report.contains(QStringLiteral("error:")) ||
                 report.contains(QStringLiteral("warning:")))
        << qPrintable(report);

    QSettings entry(installed(desktopFile), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const QString exec = entry.value(QStringLiteral("Exec")).toString();
    const QString icon = entry.value(QStringLiteral("Icon")).toString();
    // A tel: link opened with the entry is handed to the program as its URL.
    EXPECT_EQ(exec, QStringLiteral("voxaline %u"));
    // (QSettings ends the value at the first ";".)
    EXPECT_EQ(entry.value(QStringLiteral("MimeType")).toString(),
              QStringLiteral("x-scheme-handler/tel"));
    EXPECT_EQ(icon, QStringLiteral("voxaline"));
    EXPECT_TRUE(
        QFileInfo(installed(QStringLiteral("bin/") + exec.section(u' ', 0, 0))).isExecutable());
    entry.endGroup();
    // The menu entry's action opens the settings window.
    EXPECT_EQ(entry.value(QStringLiteral("Desktop Action Settings/Exec")).toString(),
              QStringLiteral("voxaline --settings"));
    EXPECT_TRUE(QFileInfo(installed(iconTheme + QStringLiteral("/32x32/apps/") + icon +
                                    QStringLiteral(".png")))
                    .isFile());
}

// Every installed size is the program icon, pixel for pixel at 32 x 32 and each
// pixel a square block above. The icon is decoded here by Qt's own reader, not
// by the program's, so the two decoders check each other.
TEST_F(Install, ThemeIconsShowTheProgramIconsPixels)
{
    QImageReader reader(qEnvironmentVariable("VOX_SOURCE_DIR") +
                        QStringLiteral("/assets/icon/icon.ico"));
    const QImage icon = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(32, 32)) << qPrintable(reader.errorString());
    ASSERT_TRUE(icon.hasAlphaChannel());

    const QStringList sizes =
        QDir(installed(iconTheme)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_TRUE(sizes.contains(QStringLiteral("32x32"))) << qPrintable(sizes.join(' '));
    for (const QString &sizeDir : sizes) {
        SCOPED_TRACE(qPrintable(sizeDir));
        const int size = sizeDir.section('x', 0, 0).toInt();
        ASSERT_EQ(sizeDir, QStringLiteral("%1x%1").arg(size));
        QImage png(installed(iconTheme + '/' + sizeDir + QStringLiteral("/apps/voxaline.png")),
                   "PNG");
        ASSERT_EQ(png.size(), QSize(size, size));
        png = png.convertToFormat(QImage::Format_ARGB32);
        int wrong = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const QRgb want = icon.pixel(x * 32 / size, y * 32 / size);
                const QRgb got = png.pixel(x, y);
                // A transparent pixel has no colour to compare.
                if (qAlpha(want) != qAlpha(got) || (qAlpha(want) != 0 && want != got))
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
