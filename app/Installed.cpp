/*
 * Loads the built-in tray pictures, and finds out whether the desktop can look up the program's
 * installed icon by name, giving an empty name as soon as one condition fails.
 */
#include "app/Installed.h"

#include <QDir>
#include <QFileInfo>

QList<QImage> trayIconPictures()
{
    QList<QImage> pictures;
    for (int size : {16, 22, 24, 48}) {
        const QImage picture(QStringLiteral(":/tray/%1.png").arg(size));
        // A size that does not load is left out, so the list can be shorter.
        if (!picture.isNull())
            pictures.append(picture);
    }
    return pictures;
}

QString installedIconName(const QString &exePath)
{
    // Symbolic links are resolved, so a link elsewhere to /usr/bin/voxaline still gives /usr/bin,
    // and from it /usr/share.
    const QString bin = QFileInfo(exePath).canonicalPath();
    if (QFileInfo(bin).fileName() != QLatin1String("bin"))
        return {};
    const QString share = QDir::cleanPath(bin + QStringLiteral("/../share"));
    const QString name = QStringLiteral("voxaline");
    if (!QFileInfo::exists(share + QStringLiteral("/icons/hicolor/32x32/apps/") + name +
                           QStringLiteral(".png")))
        return {};
    // The folders the icon theme specification searches, with its defaults.
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty())
        home = QDir::homePath() + QStringLiteral("/.local/share");
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    // Resolved and cleaned before comparing, so "/usr/share/" matches as well.
    for (const QString &dir : (home + u':' + dirs).split(u':', Qt::SkipEmptyParts))
        if (QDir::cleanPath(QFileInfo(dir).canonicalFilePath()) == share)
            return name;
    return {};
}
