#pragma once

#include "platform/desktop/WinDef.h"

// Kernel services: the program's own file name, named mutexes that tell one
// running copy of a program from the next, and the last error of a thread.

inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

// The full path of the running program (module must be null) copied into
// buffer: at most size - 1 characters and a NUL. Returns the number of
// characters copied, without the NUL; when the path was cut short, the last
// error is ERROR_INSUFFICIENT_BUFFER. 0 on failure (ERROR_MOD_NOT_FOUND for
// any other module).
DWORD GetModuleFileNameA(HMODULE module, char *buffer, DWORD size);

// Opens the mutex called name for this user, creating it when no process
// holds it. A created mutex is held until its handle is closed or the
// process ends, however it ends; a handle to one that existed already
// (ERROR_ALREADY_EXISTS, in this process or another) holds nothing. Without
// a name the mutex is private to the handle. Names are case-sensitive and
// any text is a valid name. attributes and initialOwner are not used.
// Returns nullptr on failure, with the reason as the last error.
HANDLE CreateMutexA(void *attributes, BOOL initialOwner, const char *name);

// Closes a handle from CreateMutexA; FALSE (ERROR_INVALID_HANDLE) for an
// unknown one.
BOOL CloseHandle(HANDLE handle);

// The calling thread's last error, as the calls above leave it.
DWORD GetLastError();
void SetLastError(DWORD error);
