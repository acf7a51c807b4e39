// Reads any text as a number to dial, as a pasted, dropped or linked one is
// read: a refused text dials nothing; an accepted one keeps to the limits,
// and written as keys and pauses (as a second start hands it over) reads back
// as the very same steps.

#include "sound/DialString.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const DialString number = parseDialText(text);
    if (!number.ok()) {
        if (!number.steps.isEmpty())
            __builtin_trap();
        return 0;
    }
    const int keys = number.keyCount();
    const auto pauses = number.steps.size() - keys;
    if (keys < 1 || keys > DialMaxKeys || pauses > DialMaxPauses)
        __builtin_trap();
    const DialString again = parseDialText(dialStepsText(number.steps));
    if (!again.ok() || again.steps != number.steps)
        __builtin_trap();
    return 0;
}
