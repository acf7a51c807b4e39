/*
 * Keeps one process-wide list of clean-up procedures and runs it last in, first out when the
 * process halts.
 */
#include "framework/core/ExitList.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
std::vector<std::function<void()>> &exitProcs()
{
    static std::vector<std::function<void()>> procs;
    return procs;
}
} // namespace

void AddExitProc(std::function<void()> proc)
{
    exitProcs().push_back(std::move(proc));
}

void RunExitProcs()
{
    auto &procs = exitProcs();
    while (!procs.empty()) {
        // Taken off the list before it runs, so a procedure that halts again is not run twice.
        std::function<void()> proc = std::move(procs.back());
        procs.pop_back();
        try {
            proc();
        } catch (...) {
            // Halting goes on: the rest of the list still has to run.
        }
    }
}

void Halt(int exitCode)
{
    RunExitProcs();
    std::fflush(nullptr);
    std::exit(exitCode);
}
