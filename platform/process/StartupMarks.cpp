/*
 * Both kinds of mark go through one Marks object, built on first use, and write under its lock if
 * its file is open.
 */
#include "platform/process/StartupMarks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>

namespace {

struct Marks {
    std::mutex lock;
    // Set only during construction, so callers may test it without the lock.
    std::FILE *file = nullptr;
    std::set<std::string> once;

    Marks()
    {
        // An empty path or a failed open leaves file null, which turns marks off.
        if (const char *path = std::getenv("VOXALINE_STARTUP_MARKS"); path && *path)
            file = std::fopen(path, "ae");
    }
    ~Marks()
    {
        if (file)
            std::fclose(file);
    }
};

Marks &marks()
{
    static Marks instance;
    return instance;
}

// Needs m.lock held and m.file non-null.
void write(Marks &m, const char *name)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(m.file, "%lld %s\n",
                 static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, name);
    // Flushed per mark, so lines survive an exit that skips the destructor.
    std::fflush(m.file);
}

} // namespace

void markStartup(const char *name)
{
    Marks &m = marks();
    if (!m.file)
        return;
    const std::lock_guard guard(m.lock);
    write(m, name);
}

void markStartupOnce(const char *name)
{
    Marks &m = marks();
    if (!m.file)
        return;
    const std::lock_guard guard(m.lock);
    // Names given to markStartup are not entered here, so they don't suppress this mark.
    if (m.once.insert(name).second)
        write(m, name);
}
