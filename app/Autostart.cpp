/*
 * Switches starting at login on and off by writing or removing a desktop entry in the user's
 * autostart folder, and reads the present state back from the same files. The user's own entry
 * decides when it exists, and the system's counts only without it, so switching off can mean
 * writing an entry with Hidden=true instead of just removing one. The functions that write return
 * an error text, empty on success. Whether such a start stays hidden is kept apart from the entry,
 * in the program's settings.
 */
#include "app/Autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace {

const QString EntryName = QStringLiteral("autostart/voxaline.desktop");
const QString HiddenKey = QStringLiteral("startup/hidden");

QString configHome()
{
    // As the base directory specification has it: only an absolute path counts.
    const QString set = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty variable is not absolute either, so it falls back to ~/.config too.
    return QDir::isAbsolutePath(set) ? set : QDir::homePath() + QStringLiteral("/.config");
}

// One argument of an entry's Exec line, quoted where it has characters the
// line reserves.
QString execArgument(const QString &arg)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    QString quoted;
    // An empty argument has to be quoted, or it would vanish from the line.
    bool quote = arg.isEmpty();
    for (QChar c : arg) {
        if (reserved.contains(c))
            quote = true;
        // These four keep a meaning even inside double quotes, so quoting alone is not enough for
        // them.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // The quotes go on after the loop, so that they are not escaped themselves. A path /a b$c is
    // /a b\$c after the loop and ends as "/a b\\$c".
    if (quote)
        quoted = u'"' + quoted + u'"';
    // Field codes start with %, and a string value escapes its backslashes.
    return quoted.replace(u'%', QStringLiteral("%%")).replace(u'\\', QStringLiteral("\\\\"));
}

QString writeEntry(const QString &path, const QByteArray &text)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return QStringLiteral("cannot make the folder %1").arg(QFileInfo(path).path());
    // The text goes to a temporary file that commit() puts in place, so a failed write leaves an
    // earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

bool entryHidden(const QString &path)
{
    QSettings entry(path, QSettings::IniFormat);
    // A missing key reads as an empty string, which counts as not hidden.
    return entry.value(QStringLiteral("Desktop Entry/Hidden")).toString() == QLatin1String("true");
}

// The entry the system has for everyone in $XDG_CONFIG_DIRS, if any.
QString systemEntry()
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    // The folders are tried in their order and the first entry found wins; relative folders are
    // passed over.
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        const QString path = dir + u'/' + EntryName;
        if (QDir::isAbsolutePath(dir) && QFileInfo::exists(path))
            return path;
    }
    return {};
}

} // namespace

QString autostartEntryPath()
{
    return configHome() + u'/' + EntryName;
}

bool startsAtLogin()
{
    const QString own = autostartEntryPath();
    if (QFileInfo::exists(own))
        return !entryHidden(own);
    const QString system = systemEntry();
    return !system.isEmpty() && !entryHidden(system);
}

QString setStartsAtLogin(bool on, const QString &exePath)
{
    const QString path = autostartEntryPath();
    if (!on) {
        // No entry is already the wanted state, so only a failed removal is an error.
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return QStringLiteral("cannot remove %1").arg(path);
        if (systemEntry().isEmpty())
            return {};
        // The user's entry of that name overrides the system's.
        return writeEntry(path, "[Desktop Entry]\nType=Application\nName=Voxaline\n"
                                "Exec=voxaline\nHidden=true\n");
    }
    if (!QDir::isAbsolutePath(exePath))
        return QStringLiteral("the program's own path %1 is not absolute").arg(exePath);
    // A line break in the path would end the Exec line early and turn the rest into a line of its
    // own.
    for (QChar c : exePath)
        if (c.category() == QChar::Other_Control)
            return QStringLiteral("the program's path has a control character");
    QString tryExec = exePath;
    // TryExec holds a bare path, not a command line: its backslashes are escaped as in any string
    // value, but it gets no quotes and no doubled %.
    tryExec.replace(u'\\', QStringLiteral("\\\\"));
    // One arg() call fills all three places in a single pass, so a "%2" within the path is not
    // taken for a place.
    const QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Voxaline\n"
                       "Comment=Dial a telephone by sound: DTMF tones from a keypad\n"
                       "Icon=voxaline\n"
                       // A program that is gone is not started (and not complained of).
                       "TryExec=%1\n"
                       "Exec=%2 %3\n"
                       "Terminal=false\n"
                       "X-GNOME-Autostart-enabled=true\n")
            .arg(tryExec, execArgument(exePath), QLatin1String(AtLoginOption));
    return writeEntry(path, text.toUtf8());
}

bool startsHiddenAtLogin()
{
    const QSettings settings(QStringLiteral("voxaline"), QStringLiteral("voxaline"));
    return settings.value(HiddenKey, false).toBool();
}

QString setStartsHiddenAtLogin(bool hidden)
{
    QSettings settings(QStringLiteral("voxaline"), QStringLiteral("voxaline"));
    settings.setValue(HiddenKey, hidden);
    // Writes at once, since status() could not yet tell of a failure that comes with a later
    // write.
    settings.sync();
    return settings.status() == QSettings::NoError
               ? QString()
               : QStringLiteral("cannot write %1").arg(settings.fileName());
}
