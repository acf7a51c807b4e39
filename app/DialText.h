#pragma once

#include "sound/DialString.h"

#include <QString>

// Numbers as the user gives them: read with the user's international prefix.

// What a leading "+" dials: the user's setting "internationalPrefix" in the
// group [dialling] of ~/.config/voxaline/voxaline.conf (under
// $XDG_CONFIG_HOME when set), else "00". Read only when a number is dialled.
QString internationalPrefix();

// text (a dial string or a tel: URI) read with the user's prefix.
DialString readDialText(const QString &text);
