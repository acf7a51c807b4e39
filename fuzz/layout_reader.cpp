// Reads any bytes as a layout into a test form: only framework exceptions may come out.

#include "framework/core/Exceptions.h"
#include "framework/layout/Reader.h"
#include "tests/framework/layout/LayoutTestComponents.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool registered = (registerLayoutTestClasses(), true);
    (void)registered;
    TTestForm form;
    try {
        readLayout(&form,
                   QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Exception &) {
    }
    return 0;
}
