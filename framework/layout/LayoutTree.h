#pragma once

#include "framework/layout/LayoutFormat.h"

#include <QByteArray>
#include <vector>

// A window layout as a tree of records, entry for entry what the binary form
// holds (docs/layout-format.md), for a look into a layout without making its
// components.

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

// The tree of a binary layout, which must hold one root record and nothing
// after it. Fails with EReadError as the layout reader does; errorOffset, when
// given, receives the byte offset at which reading stopped.
LayoutNode layoutFromBinary(const QByteArray &data, qint64 *errorOffset = nullptr);
