#pragma once

#include "framework/core/Events.h"

#include <QFlags>

// The mouse button and the shift state that mouse events report.
enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateFlag : unsigned {
    ssShift = 0x01,
    ssAlt = 0x02,
    ssCtrl = 0x04,
    ssLeft = 0x08,
    ssRight = 0x10,
    ssMiddle = 0x20,
    ssDouble = 0x40,
};
Q_DECLARE_FLAGS(TShiftStateFlags, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftStateFlags)

// A set of those flags, empty by default. A class of its own rather than a
// QFlags alias: handlers are bound by the type names of their parameters,
// and an alias would go by the name "QFlags<TShiftStateFlag>".
class TShiftState : public TShiftStateFlags {
public:
    using TShiftStateFlags::TShiftStateFlags;
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftStateFlags flags) : TShiftStateFlags(flags) {}
};

// (Sender, Button, Shift, X, Y)
using TMouseEvent = TEvent<QObject *, TMouseButton, TShiftState, int, int>;
