// `cmake --install` into a scratch prefix: the program, a valid menu entry
// that names it and its icon, the icon in the hicolor theme at every size,
// the software-centre description and the manual page.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QSet>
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

const QString desktopFile = QStringLiteral("share/applications/" VOX_APP_ID ".desktop");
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
    // A tel: link opened with the entry is handed to the program as its URL;
    // a launch with none brings the keypad to the front even from the tray.
    EXPECT_EQ(exec, QStringLiteral("voxaline --show %u"));
    // (QSettings ends the value at the first ";".)
    EXPECT_EQ(entry.value(QStringLiteral("MimeType")).toString(),
              QStringLiteral("x-scheme-handler/tel"));
    EXPECT_EQ(icon, QStringLiteral("voxaline"));
    EXPECT_TRUE(
        QFileInfo(installed(QStringLiteral("bin/") + exec.section(u' ', 0, 0))).isExecutable());
    // The entry's own menu (a launcher's right click) shows and ends the program.
    EXPECT_EQ(entry.value(QStringLiteral("Actions")).toString(), QStringLiteral("show"));
    entry.endGroup();
    const struct {
        const char *group, *name, *exec;
    } actions[] = {
        {"Desktop Action show", "Show Voxaline", "voxaline --show"},
        {"Desktop Action unload", "Unload Voxaline", "voxaline --unload"},
        // The settings window.
        {"Desktop Action settings", "Settings", "voxaline --settings"},
    };
    for (const auto &action : actions) {
        entry.beginGroup(QLatin1String(action.group));
        EXPECT_EQ(entry.value(QStringLiteral("Name")).toString(), QLatin1String(action.name));
        EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QLatin1String(action.exec));
        entry.endGroup();
    }
    EXPECT_TRUE(QFileInfo(installed(iconTheme + QStringLiteral("/32x32/apps/") + icon +
                                    QStringLiteral(".png")))
                    .isFile());
}

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Wrong pixels: those where got differs from want enlarged to got's size
// (a transparent pixel has no colour to compare).
int pixelsUnlike(const QImage &got, const QImage &want)
{
    int wrong = 0;
    for (int y = 0; y < got.height(); ++y) {
        for (int x = 0; x < got.width(); ++x) {
            const QRgb w =
                want.pixel(x * want.width() / got.width(), y * want.height() / got.height());
            const QRgb g = got.pixel(x, y);
            if (qAlpha(w) != qAlpha(g) || (qAlpha(w) != 0 && w != g))
                ++wrong;
        }
    }
    return wrong;
}

// Every size of the theme's icon is there and sharp: each pixel opaque in
// one of the program icon's 16 colours or wholly transparent; the sizes
// that are whole multiples of 32 show the program icon's pixels as square
// blocks, 48 shows the 24's, and the SVG drawn at 256 is the 256's PNG. The
// icon is decoded here by Qt's own reader, not by the program's, so the
// two decoders check each other.
TEST_F(Install, ThemeIconsAreEverySizeDrawnSharp)
{
    QImageReader reader(qEnvironmentVariable("VOX_SOURCE_DIR") +
                        QStringLiteral("/assets/icon/icon.ico"));
    const QImage icon = argb(reader.read());
    ASSERT_EQ(icon.size(), QSize(32, 32)) << qPrintable(reader.errorString());
    ASSERT_TRUE(icon.hasAlphaChannel());
    QSet<QRgb> palette;
    for (const QRgb rgb :
         {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
          0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF})
        palette.insert(0xff000000 | rgb);

    const auto png = [this](int size) {
        return argb(QImage(
            installed(iconTheme + QStringLiteral("/%1x%1/apps/voxaline.png").arg(size)), "PNG"));
    };
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage image = png(size);
        ASSERT_EQ(image.size(), QSize(size, size));
        int foreign = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb p = image.pixel(x, y);
                if (qAlpha(p) != 0 && !palette.contains(p))
                    ++foreign;
            }
        EXPECT_EQ(foreign, 0) << "pixels of colours the icon does not have";
        if (size % 32 == 0) {
            EXPECT_EQ(pixelsUnlike(image, icon), 0);
        }
    }
    EXPECT_EQ(pixelsUnlike(png(48), png(24)), 0);

    const QString svg = installed(iconTheme + QStringLiteral("/scalable/apps/voxaline.svg"));
    ASSERT_TRUE(QFileInfo(svg).isFile());
    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (renderer.isEmpty())
        GTEST_SKIP() << "rsvg-convert is not installed";
    const QString drawn = m_prefix.filePath(QStringLiteral("svg256.png"));
    int rc = 0;
    const QString log = runTool(
        renderer, {QStringLiteral("-w"), QStringLiteral("256"), svg, QStringLiteral("-o"), drawn},
        &rc);
    ASSERT_EQ(rc, 0) << qPrintable(log);
    EXPECT_EQ(pixelsUnlike(argb(QImage(drawn, "PNG")), png(256)), 0);
}

// What software centres read and `man voxaline` shows pass the checks of
// the tools that read them.
TEST_F(Install, MetainfoAndManualPagePassTheirCheckers)
{
    const struct {
        const char *tool;
        QStringList args;
    } checks[] = {
        {"appstreamcli",
         {QStringLiteral("validate"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
          installed(QStringLiteral("share/metainfo/" VOX_APP_ID ".metainfo.xml"))}},
        // With the menu entry it names and the icon.
        {"appstreamcli",
         {QStringLiteral("validate-tree"), QStringLiteral("--pedantic"), QStringLiteral("--no-net"),
          m_prefix.path()}},
        {"man",
         {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
          QStringLiteral("-l"), installed(QStringLiteral("share/man/man1/voxaline.1.gz"))}},
    };
    for (const auto &check : checks) {
        SCOPED_TRACE(check.tool);
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(check.tool));
        ASSERT_FALSE(tool.isEmpty()) << check.tool << " is not installed";
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        process.setProcessEnvironment(env);
        process.start(tool, check.args);
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << qPrintable(out + err);
        // man says what is wrong on stderr, and what it shows on stdout.
        if (QLatin1String(check.tool) == QLatin1String("man")) {
            EXPECT_TRUE(err.isEmpty()) << qPrintable(err);
            EXPECT_TRUE(out.contains(QLatin1String("--autostart"))) << qPrintable(out);
        }
    }
}

} // namespace
