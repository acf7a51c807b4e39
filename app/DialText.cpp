/*
 * Reads a number's text with the user's international prefix, which is looked up on each call and
 * defaults to DefaultInternationalPrefix.
 */
#include "app/DialText.h"

#include <QSettings>

QString internationalPrefix()
{
    const QSettings settings(QStringLiteral("voxaline"), QStringLiteral("voxaline"));
    return settings
        .value(QStringLiteral("dialling/internationalPrefix"),
               QString::fromLatin1(DefaultInternationalPrefix))
        .toString();
}

DialString readDialText(const QString &text)
{
    return parseDialText(text, internationalPrefix());
}
