#pragma once

#include <functional>

// The procedures that run when the process halts, newest first: unit
// finalisations are added as units start, the application's clean-up when
// its message loop starts.
void AddExitProc(std::function<void()> proc);
// Runs the list until it is empty. A procedure that throws is skipped past.
void RunExitProcs();
// Runs the list, then ends the process with the given code.
[[noreturn]] void Halt(int exitCode = 0);
