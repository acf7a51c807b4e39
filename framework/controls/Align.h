#pragma once

#include <QObject>
#include <QRect>

class TControl;

// Where a control sits in its container: stuck to its top or left edge at
// its own thickness, filling what the others leave, or where it was put.
// (The program's windows stick nothing to the bottom or right edge.)
namespace Controls {
Q_NAMESPACE
enum TAlign { alNone, alTop, alLeft, alClient };
Q_ENUM_NS(TAlign)
} // namespace Controls

using TAlign = Controls::TAlign;
inline constexpr TAlign alNone = Controls::alNone;
inline constexpr TAlign alTop = Controls::alTop;
inline constexpr TAlign alLeft = Controls::alLeft;
inline constexpr TAlign alClient = Controls::alClient;

// The side of a control that can be aligned.
class TAlignable {
public:
    TAlignable() = default;
    TAlignable(const TAlignable &) = delete;
    TAlignable &operator=(const TAlignable &) = delete;
    virtual ~TAlignable();
    virtual TAlign Align() const = 0;
};

// A container whose aligned controls keep out of part of its area (a
// panel's bevels and border).
class TAlignContainer {
public:
    TAlignContainer() = default;
    TAlignContainer(const TAlignContainer &) = delete;
    TAlignContainer &operator=(const TAlignContainer &) = delete;
    virtual ~TAlignContainer();
    virtual QRect alignRect() const = 0;
};

// Lays out the visible aligned controls of container: first those at the
// top, then those at the left, and last the ones that fill the rest. Among
// controls on the same edge the one placed nearer that edge goes first; ties
// keep creation order. Controls that change size lay out their own controls
// in turn. Nothing happens while the container is still being loaded.
void AlignControls(TControl *container);

// After control's alignment, size or visibility changed: lays out its
// container again.
void realignParent(TControl *control);
