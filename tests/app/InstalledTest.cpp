// What the program finds of its installation: the tray's pictures built in,
// and the theme icon's name only where a tray can look it up.
#include "app/Installed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The list is compared in order, smallest first, so a missing, extra or misplaced picture fails. A
// picture that did not load would show up with side 0.
TEST(Installed, TrayPicturesAreTheSizesTraysDraw)
{
    const QList<QImage> pictures = trayIconPictures();
    QList<int> sides;
    for (const QImage &picture : pictures) {
        EXPECT_EQ(picture.width(), picture.height());
        sides.append(picture.width());
    }
    EXPECT_EQ(sides, QList<int>({16, 22, 24, 48}));
}

// Builds a small installation in a scratch folder, the program in bin and the icon under share,
// and varies only whether the icon exists and which folders the desktop searches.
TEST(Installed, ThemeNameOnlyWhereTheDesktopLooksForIcons)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.filePath(QStringLiteral("prefix"));
    const QString exe = prefix + QStringLiteral("/bin/voxaline");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    // An empty file is enough to stand for the program. It exists once opened for writing, and the
    // temporary object closes it again.
    ASSERT_TRUE(QFile(exe).open(QIODevice::WriteOnly));
    const QString iconDir = prefix + QStringLiteral("/share/icons/hicolor/32x32/apps");

    // The order matters: the icon made for the second row stays for the third, so "no icon
    // installed" has to come first. The second row also puts a missing folder ahead of the right
    // one and ends that one in a slash.
    const struct {
        const char *what;
        bool icon;
        QString dataDirs;
        const char *name;
    } rows[] = {
        {"no icon installed", false, prefix + QStringLiteral("/share"), ""},
        {"in XDG_DATA_DIRS", true, QStringLiteral("/nowhere:") + prefix + QStringLiteral("/share/"),
         "voxaline"},
        {"a prefix the desktop does not search", true, QStringLiteral("/usr/share"), ""},
    };
    // Points at a folder that is never made, so icons in the real user's data folder cannot affect
    // the result.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("home")).toUtf8());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.icon) {
            ASSERT_TRUE(QDir().mkpath(iconDir));
            ASSERT_TRUE(
                QFile(iconDir + QStringLiteral("/voxaline.png")).open(QIODevice::WriteOnly));
        }
        qputenv("XDG_DATA_DIRS", row.dataDirs.toUtf8());
        EXPECT_EQ(installedIconName(exe), QString::fromLatin1(row.name));
    }
    // A program run from its build folder is not installed.
    EXPECT_EQ(installedIconName(dir.filePath(QStringLiteral("voxaline"))), QString());
    qunsetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_DATA_HOME");
}
