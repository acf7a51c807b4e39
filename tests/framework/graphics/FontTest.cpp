#include "framework/graphics/Font.h"

#include <QFontInfo>

#include <gtest/gtest.h>

// Qt is asked for an installed family: the named one, else its first
// installed substitute; a name with neither stays as it is, for Qt to fall
// back by kind. The face drawn is the one asked for.
TEST(Font, AsksForAnInstalledFamily)
{
    const struct {
        const char *name;
        const char *family;
    } cases[] = {
        {"MS Sans Serif", "Liberation Sans"},    {"ms sans serif", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"},
        {"Liberation Sans", "Liberation Sans"},  {"No Such Face", "No Such Face"},
    };
    for (const auto &c : cases) {
        TFont font;
        font.SetName(QString::fromLatin1(c.name));
        const QFont qfont = font.qfont();
        EXPECT_EQ(qfont.families(), QStringList{QString::fromLatin1(c.family)}) << c.name;
        if (qstrcmp(c.name, "No Such Face") != 0) {
            EXPECT_EQ(QFontInfo(qfont).family(), QString::fromLatin1(c.family)) << c.name;
        }
    }
}
