// Any binary layout the tree reader accepts prints as text that compiles back
// to the same bytes.

#include "framework/authoring/LayoutText.h"
#include "framework/core/Exceptions.h"

#include <QDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray binary(reinterpret_cast<const char *>(data), qsizetype(size));
    LayoutNode tree;
    try {
        tree = layoutFromBinary(binary);
    } catch (const Exception &) {
        return 0;
    }
    const QByteArray text = layoutToText(tree);
    if (layoutToBinary(layoutFromText(text, QStringLiteral("fuzz"), QDir::currentPath())) !=
        binary) {
        std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
        std::abort();
    }
    return 0;
}
