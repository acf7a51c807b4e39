#pragma once

#include <cstddef>
#include <span>
#include <vector>

// Unsigned 8-bit samples as signed 16-bit little-endian ones. Sounds go out
// as 16-bit: a server pads a stream with zero bytes where it has nothing to
// play, silence in 16-bit but full-scale negative in unsigned 8-bit (PipeWire
// does), a click between tones.
std::vector<std::byte> widenTo16(std::span<const std::byte> samples);
