#pragma once

#include "framework/core/Exceptions.h"
#include "framework/layout/LayoutFormat.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// A window layout as a tree of records, entry for entry what the binary form
// holds, and its readable text form (docs/layout-format.md). The program reads
// only the binary form; the text form is for the layouts kept in assets/ and
// for looking into a binary layout.

struct LayoutProperty {
    QByteArray name; // dotted path, as stored
    LayoutValue value;
    int line = 0; // where the text form gave it; 0 when read from binary
};

struct LayoutNode {
    QByteArray className;
    QByteArray name;
    std::vector<LayoutProperty> properties;
    std::vector<LayoutNode> children;
    int line = 0;
};

// A mistake in a text layout; the message starts with "file:line: ".
class ELayoutSyntaxError : public Exception {
public:
    using Exception::Exception;
};

// The tree of a binary layout, which must hold one root record and nothing
// after it. Fails with EReadError as the layout reader does; errorOffset, when
// given, receives the byte offset at which reading stopped.
LayoutNode layoutFromBinary(const QByteArray &data, qint64 *errorOffset = nullptr);
QByteArray layoutToBinary(const LayoutNode &root);

// The text form of a tree; parsing it gives the same tree back.
QByteArray layoutToText(const LayoutNode &root);

// Parses a text layout. fileName is used in messages; file("...") and
// sized_file("...") name files relative to baseDir, which they may not leave.
// The files read are appended to assetFiles, when given.
LayoutNode layoutFromText(const QByteArray &text, const QString &fileName, const QString &baseDir,
                          QStringList *assetFiles = nullptr);
