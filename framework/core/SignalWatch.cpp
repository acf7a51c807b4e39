/*
 * Turns Unix signals into calls from Qt's event loop: the signal handler only writes a byte to a
 * pipe, and a notifier on its read end later runs the caller's function as ordinary code.
 */
#include "framework/core/SignalWatch.h"
#include "framework/core/Exceptions.h"

#include <QObject>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end of the pipe each watched signal is told through, by number.
std::array<int, NSIG> g_writeEnds = [] {
    std::array<int, NSIG> ends;
    // Descriptor 0 is valid, so -1 marks an unwatched number.
    ends.fill(-1);
    return ends;
}();

void onSignal(int number)
{
    if (number <= 0 || number >= NSIG || g_writeEnds[number] < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_writeEnds[number], &byte, 1);
}

} // namespace

void watchSignals(std::initializer_list<int> numbers, QObject *context,
                  std::function<void()> handler)
{
    int ends[2];
    // Non-blocking, so a full pipe cannot stall the signal handler and the draining loop ends once
    // the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [readEnd = ends[0], handler = std::move(handler)] {
                         char buf[16];
                         // Signals that piled up are drained together and give one handler call.
                         while (::read(readEnd, buf, sizeof buf) > 0) {
                         }
                         guarded(nullptr, handler);
                     });
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int number : numbers) {
        if (number <= 0 || number >= NSIG)
            continue;
        // Set before sigaction, since the signal may arrive immediately afterwards.
        g_writeEnds[number] = ends[1];
        sigaction(number, &sa, nullptr);
    }
}
