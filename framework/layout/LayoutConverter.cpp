// The text form's tree to and from the binary form.
#include "framework/core/MemoryStream.h"
#include "framework/layout/LayoutText.h"

namespace {

// Reads what follows the class name, which the caller has already taken: for a child, that name
// also tells whether there is a record at all. depth is the node's own, 0 for the root.
void readNodeBody(LayoutDecoder &in, LayoutNode &node, int depth)
{
    node.name = in.readComponentName();
    while (true) {
        QByteArray name = in.readPropertyName();
        if (name.isEmpty())
            break;
        const LayoutValueType type = in.readValueType();
        // The last field is a source line, and the binary form has none.
        node.properties.push_back({std::move(name), in.readValue(type), 0});
    }
    while (true) {
        // readClassName() would refuse the empty name that ends the children.
        QByteArray className = in.readShortString();
        if (className.isEmpty())
            break;
        // A child at depth 64 passes, one at 65 fails before the recursion goes deeper.
        if (!isLayoutIdent(className) || depth + 1 > LayoutMaxDepth)
            throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
        LayoutNode child;
        child.className = std::move(className);
        readNodeBody(in, child, depth + 1);
        node.children.push_back(std::move(child));
    }
}

// A node of class A with nothing else becomes 01 41 00 00 00: class, empty name, end of
// properties, end of children.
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

LayoutNode layoutFromBinary(const QByteArray &data, qint64 *errorOffset)
{
    TMemoryStream stream;
    stream.WriteBuffer(data.constData(), data.size());
    // The write left the position at the end, where nothing would remain to read.
    stream.SetPosition(0);
    LayoutDecoder in(&stream);
    try {
        in.readSignature();
        LayoutNode root;
        root.className = in.readClassName();
        readNodeBody(in, root, 0);
        if (in.remaining() != 0)
            throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
        return root;
    } catch (const Exception &) {
        // Where reading stopped; a name found malformed has already been consumed, so the offset
        // lies after it.
        if (errorOffset)
            *errorOffset = stream.Position();
        throw;
    }
}

QByteArray layoutToBinary(const LayoutNode &root)
{
    TMemoryStream stream;
    LayoutEncoder out(&stream);
    out.writeSignature();
    writeNode(out, root);
    return QByteArray(static_cast<const char *>(stream.Memory()), qsizetype(stream.Size()));
}
