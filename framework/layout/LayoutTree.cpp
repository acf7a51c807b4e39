// A binary layout read into its tree.
#include "framework/layout/LayoutTree.h"
#include "framework/core/Exceptions.h"
#include "framework/core/MemoryStream.h"

namespace {

// Expects the class name to be read already, because the caller needs it to tell another child
// from the 0 byte ending the list.
void readNodeBody(LayoutDecoder &in, LayoutNode &node, int depth)
{
    node.name = in.readComponentName();
    while (true) {
        QByteArray name = in.readPropertyName();
        if (name.isEmpty())
            break;
        const LayoutValueType type = in.readValueType();
        node.properties.push_back({std::move(name), in.readValue(type), 0});
    }
    while (true) {
        QByteArray className = in.readShortString();
        if (className.isEmpty())
            break;
        // The root is at depth 0, so a child at depth 64 is accepted and one at 65 refused before
        // the call below can recurse further.
        if (!isLayoutIdent(className) || depth + 1 > LayoutMaxDepth)
            throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
        LayoutNode child;
        child.className = std::move(className);
        readNodeBody(in, child, depth + 1);
        node.children.push_back(std::move(child));
    }
}

} // namespace

LayoutNode layoutFromBinary(const QByteArray &data, qint64 *errorOffset)
{
    TMemoryStream stream;
    stream.WriteBuffer(data.constData(), data.size());
    // Writing left the position at the end, and the decoder, made only now, takes the full size as
    // its limit.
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
        // After a part that did not fit, this is where that part begins; after a malformed name,
        // it is just behind the name.
        if (errorOffset)
            *errorOffset = stream.Position();
        throw;
    }
}
