#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>

// The program's start-up marks, in its format, so that the benchmark sets a
// yardstick's steps beside the program's. Written here rather than linked
// from the program's platform library, which would bring the sound server's
// libraries into the yardsticks.
inline void mark(const char *name)
{
    static std::FILE *file = [] {
        const char *path = std::getenv("VOXALINE_STARTUP_MARKS");
        return path && *path ? std::fopen(path, "ae") : nullptr;
    }();
    if (!file)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(file, "%lld %s\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                 name);
    std::fflush(file);
}
