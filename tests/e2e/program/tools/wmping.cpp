// Measures how long a window leaves the desktop waiting: sends it one
// _NET_WM_PING after another, as a window manager does to find a hung
// client, and times each answer. A toolkit answers from its event loop, so
// a long wait means the program's user-interface thread was busy.
//   wmping WINDOW [INTERVAL_MS]
// Runs until SIGTERM or SIGINT, or until the window is gone, then prints
//   pings N answered M longest_ms L
// where an unanswered last ping counts for as long as it was outstanding.
// Exits 2 when the display cannot be opened or the window does not take pings.
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t stopRequested = 0;
bool windowGone = false;

void onSignal(int)
{
    stopRequested = 1;
}

int onXError(Display *, XErrorEvent *error)
{
    // The window went away under us (BadWindow): the measurement ends.
    if (error->error_code == BadWindow)
        windowGone = true;
    return 0;
}

bool takesPings(Display *dpy, Window window, Atom ping)
{
    Atom *protocols = nullptr;
    int count = 0;
    bool found = false;
    if (XGetWMProtocols(dpy, window, &protocols, &count)) {
        found = std::find(protocols, protocols + count, ping) != protocols + count;
        XFree(protocols);
    }
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wmping WINDOW [INTERVAL_MS]\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const auto interval = std::chrono::milliseconds(argc > 2 ? std::atoi(argv[2]) : 20);
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "wmping: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(onXError);
    const Window root = DefaultRootWindow(dpy);
    const Atom protocolsAtom = XInternAtom(dpy, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(dpy, "_NET_WM_PING", False);
    if (!takesPings(dpy, window, ping)) {
        std::fprintf(stderr, "wmping: window 0x%lx does not take _NET_WM_PING\n", window);
        return 2;
    }
    // Answers are sent to the root window for StructureNotify (Qt) or
    // SubstructureNotify listeners; many clients may select those, unlike
    // SubstructureRedirect, which the window manager holds.
    XSelectInput(dpy, root, StructureNotifyMask | SubstructureNotifyMask);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);

    long pings = 0, answered = 0;
    Clock::duration longest{};
    unsigned long serial = 0;
    Clock::time_point sentAt;
    bool outstanding = false;

    while (!stopRequested && !windowGone) {
        if (!outstanding) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocolsAtom;
            event.xclient.format = 32;
            event.xclient.data.l[0] = long(ping);
            event.xclient.data.l[1] = long(++serial); // stands for the timestamp
            event.xclient.data.l[2] = long(window);
            XSendEvent(dpy, window, False, NoEventMask, &event);
            XSync(dpy, False);
            sentAt = Clock::now();
            outstanding = true;
            ++pings;
        }
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != ClientMessage || event.xclient.message_type != protocolsAtom ||
                Atom(event.xclient.data.l[0]) != ping || Window(event.xclient.data.l[2]) != window)
                continue;
            if (outstanding && static_cast<unsigned long>(event.xclient.data.l[1]) == serial) {
                longest = std::max(longest, Clock::now() - sentAt);
                outstanding = false;
                ++answered;
            }
        }
        if (!outstanding) {
            std::this_thread::sleep_for(interval);
            continue;
        }
        pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
        if (poll(&fd, 1, 10) < 0 && !stopRequested)
            break;
        if (fd.revents & (POLLHUP | POLLERR))
            break;
    }
    if (outstanding && !windowGone)
        longest = std::max(longest, Clock::now() - sentAt);
    std::printf("pings %ld answered %ld longest_ms %lld\n", pings, answered,
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
    XCloseDisplay(dpy);
    return 0;
}
