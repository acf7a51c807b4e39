/*
 * Command-line front end that hands two folders to the picture builder and turns its problem text
 * into an exit status.
 */
#include "tools/picgen/PictureGen.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

// Builds the key faces and the program icon from their pixel maps.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name comes first in the list, so two folders make a size of three.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: vox_picgen SOURCE_DIR OUTPUT_DIR\n"
                             "reads faces/*.txt and icon/icon.txt under SOURCE_DIR,\n"
                             "writes faces/*.bmp and icon/icon.ico under OUTPUT_DIR\n");
        return 2;
    }
    const QString problems = picgen::buildPictures(args.at(1), args.at(2));
    if (!problems.isEmpty()) {
        std::fputs(qPrintable(problems), stderr);
        return 1;
    }
    return 0;
}
