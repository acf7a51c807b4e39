#pragma once

// Marks of the program's start-up for the start-up benchmark: with
// VOXALINE_STARTUP_MARKS naming a file, each mark appends a line
// "NANOSECONDS NAME" to it, the time on the monotonic clock. Without it a
// mark costs one test of a flag. Safe from any thread.
void markStartup(const char *name);

// A mark only the first time this name is given (a step that many callers
// may be the first to take).
void markStartupOnce(const char *name);
