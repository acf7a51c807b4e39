// A layout's tree written in the binary form.
#include "framework/authoring/LayoutEncoder.h"
#include "framework/authoring/LayoutText.h"
#include "framework/core/MemoryStream.h"

namespace {

void writeNode(LayoutEncoder &out, const LayoutNode &node)
{
    out.writeShortString(node.className);
    out.writeShortString(node.name);
    for (const LayoutProperty &p : node.properties) {
        out.writeShortString(p.name);
        out.writeValue(p.value);
    }
    out.writeByte(0);
    for (const LayoutNode &child : node.children)
        writeNode(out, child);
    out.writeByte(0);
}

} // namespace

QByteArray layoutToBinary(const LayoutNode &root)
{
    TMemoryStream stream;
    LayoutEncoder out(&stream);
    out.writeSignature();
    writeNode(out, root);
    return stream.bytes();
}
