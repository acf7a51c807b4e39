// Takes a named mutex the way a starting program does and says what it got:
//   mutex_probe NAME [--go] [--hold]
// prints "fresh", "exists" or "failed ERROR". --go first waits for a line
// on stdin (so that many probes can start at once); --hold keeps the
// handle until stdin closes.
#include "platform/desktop/WinBase.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    bool go = false, hold = false;
    for (int i = 2; i < argc; ++i) {
        go = go || std::strcmp(argv[i], "--go") == 0;
        hold = hold || std::strcmp(argv[i], "--hold") == 0;
    }
    std::string line;
    if (go)
        std::getline(std::cin, line);

    HANDLE mutex = CreateMutexA(nullptr, TRUE, argv[1]);
    const DWORD error = GetLastError();
    if (!mutex)
        std::printf("failed %u\n", unsigned(error));
    else
        std::printf(error == ERROR_ALREADY_EXISTS ? "exists\n" : "fresh\n");
    std::fflush(stdout);

    if (hold)
        while (std::getline(std::cin, line)) {
        }
    return 0;
}
