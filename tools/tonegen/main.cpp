/*
 * Passes one folder to the clip writer and turns its error text into an exit status.
 */
#include "tools/tonegen/DtmfTones.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

// Writes the twelve keypad tone clips into the folder given.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: vox_tonegen OUTPUT_DIR\n");
        return 2;
    }
    const QString errors = tonegen::writeToneClips(args.at(1));
    // One clip that cannot be written does not stop the others, yet the run returns 1.
    if (!errors.isEmpty()) {
        std::fputs(qPrintable(errors), stderr);
        return 1;
    }
    return 0;
}
