#pragma once

#include <cstddef>

// Sound output for WAV images, under the names the program's units call.
using BOOL = int;
using UINT = unsigned int;

inline constexpr UINT SND_SYNC = 0x0000;      // return only when the sound has been heard
inline constexpr UINT SND_ASYNC = 0x0001;     // return at once, play in the background
inline constexpr UINT SND_NODEFAULT = 0x0002; // no fallback sound when the image fails
inline constexpr UINT SND_MEMORY = 0x0004;    // the first argument is a WAV image in memory
inline constexpr UINT SND_LOOP = 0x0008;      // repeat until stopped (with SND_ASYNC)
inline constexpr UINT SND_NOSTOP = 0x0010;    // fail rather than stop a sound that plays

// Plays the WAV image of imageSize bytes at image. A null image stops what
// plays and returns at once. The image is parsed within imageSize bytes only;
// a malformed one, or no audio server, gives false. Never throws.
BOOL sndPlaySoundA(const void *image, UINT flags, std::size_t imageSize);
