#pragma once

#include <QImage>
#include <QList>
#include <QString>

// What the program finds of its installation: the desktop's icon theme
// beside it, and the pictures of its icon built in for trays.

// The tray's own pictures of the program icon at the sizes trays draw that
// are not whole multiples of 32 (16, 22, 24 and 48), in the icon's colours.
QList<QImage> trayIconPictures();

// The name of the icon in the hicolor theme, where the program runs
// installed (its theme icon under <prefix>/share, next to <prefix>/bin) and
// that folder is one where the desktop looks for icons (XDG_DATA_HOME,
// XDG_DATA_DIRS); otherwise empty, since a tray could not find it by name.
// exePath: the program file.
QString installedIconName(const QString &exePath);
