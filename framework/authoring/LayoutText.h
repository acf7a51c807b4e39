#pragma once

#include "framework/core/Exceptions.h"
#include "framework/layout/LayoutTree.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// The readable text form of a window layout (docs/layout-format.md), for the
// layouts kept in assets/ and for looking into a binary layout. The program
// itself reads only the binary form.

// A mistake in a text layout; the message starts with "file:line: ".
class ELayoutSyntaxError : public Exception {
public:
    using Exception::Exception;
};

// The binary form of a tree, as the layout compiler writes it.
QByteArray layoutToBinary(const LayoutNode &root);

// The text form of a tree; parsing it gives the same tree back.
QByteArray layoutToText(const LayoutNode &root);

// Parses a text layout. fileName is used in messages; file("...") and
// sized_file("...") name files relative to baseDir, which they may not leave.
// The files read are appended to assetFiles, when given.
LayoutNode layoutFromText(const QByteArray &text, const QString &fileName, const QString &baseDir,
                          QStringList *assetFiles = nullptr);
