// Starts a program and reports how long it takes until its window shows, and
// how much memory it holds once idle:
//
//   mapwatch TITLE IDLE_SECONDS PROGRAM [ARGS...]
//
// prints "MILLISECONDS RSS_KIB EXEC_NS": the time from just before the exec
// until a viewable window of that process (by _NET_WM_PID) named TITLE, at the
// top or inside a window manager's frame, exists; the program's VmRSS after
// IDLE_SECONDS more; and the monotonic clock's reading just before the exec,
// in nanoseconds, against which the program's own marks can be read. With
// MAPWATCH_SMAPS set, the program's /proc/PID/smaps is copied to that file at
// the same moment. Then it ends the program (SIGTERM, later SIGKILL). Exits 1
// when the program ends or shows nothing within 30 s, 2 on bad use or without
// a display.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;

bool named(Display *dpy, Window w, const char *title)
{
    char *name = nullptr;
    const bool match = XFetchName(dpy, w, &name) && name && std::strcmp(name, title) == 0;
    if (name)
        XFree(name);
    return match;
}

bool ownedBy(Display *dpy, Window w, pid_t pid)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool match =
        XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1 &&
        pid_t(*reinterpret_cast<unsigned long *>(data)) == pid;
    if (data)
        XFree(data);
    return match;
}

bool viewable(Display *dpy, Window w)
{
    XWindowAttributes attrs;
    return XGetWindowAttributes(dpy, w, &attrs) && attrs.map_state == IsViewable;
}

bool ours(Display *dpy, Window w, const char *title, pid_t pid)
{
    return named(dpy, w, title) && viewable(dpy, w) && ownedBy(dpy, w, pid);
}

// Looks depth levels down from parent (from the root, two: clients sit there
// directly or inside their window manager's frame), and at parent itself
// when asked.
bool shown(Display *dpy, Window parent, const char *title, pid_t pid, int depth, bool self = false)
{
    if (self && ours(dpy, parent, title, pid))
        return true;
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, parent, &root, &up, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = ours(dpy, children[i], title, pid) ||
                (depth > 1 && shown(dpy, children[i], title, pid, depth - 1));
    if (children)
        XFree(children);
    return found;
}

long residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

bool exited(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 250; ++i) {
        if (exited(pid))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// X errors here come from windows that vanish while being looked at.
int ignoreErrors(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: mapwatch TITLE IDLE_SECONDS PROGRAM [ARGS...]\n");
        return 2;
    }
    const char *title = argv[1];
    const double idle = std::atof(argv[2]);
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "mapwatch: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);

    const auto start = Clock::now();
    pid_t pid = 0;
    if (const int rc = posix_spawn(&pid, argv[3], nullptr, nullptr, argv + 3, environ)) {
        std::fprintf(stderr, "mapwatch: cannot start %s: %s\n", argv[3], std::strerror(rc));
        return 2;
    }
    // Waits on the server's events rather than asking it over and over: a
    // watcher that keeps the server and a processor busy slows the start it
    // measures. A window is looked at when it or a window manager's frame
    // around it is mapped; a slow full look now and then covers a map that
    // came before the watch on a new window took hold.
    const auto deadline = start + std::chrono::seconds(30);
    const Window root = DefaultRootWindow(dpy);
    std::optional<Clock::time_point> shownAt;
    auto lastLook = Clock::now();
    while (!shownAt) {
        if (exited(pid) || Clock::now() > deadline) {
            std::fprintf(stderr, "mapwatch: %s showed no window \"%s\"\n", argv[3], title);
            stop(pid);
            return 1;
        }
        pollfd server{ConnectionNumber(dpy), POLLIN, 0};
        if (XPending(dpy) == 0)
            poll(&server, 1, 50);
        while (!shownAt && XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            const auto at = Clock::now();
            if (event.type == CreateNotify && event.xcreatewindow.parent == root)
                XSelectInput(dpy, event.xcreatewindow.window, StructureNotifyMask);
            else if (event.type == MapNotify && shown(dpy, event.xmap.window, title, pid, 1, true))
                shownAt = at;
        }
        if (!shownAt && Clock::now() - lastLook > std::chrono::milliseconds(200)) {
            if (shown(dpy, root, title, pid, 2))
                shownAt = Clock::now();
            lastLook = Clock::now();
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(*shownAt - start).count();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle));
    const long rss = residentKib(pid);
    if (const char *copy = std::getenv("MAPWATCH_SMAPS"); copy && *copy) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
        std::ofstream(copy) << in.rdbuf();
    }
    stop(pid);
    XCloseDisplay(dpy);
    // steady_clock is the monotonic clock on Linux.
    const long long execNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    std::printf("%.1f %ld %lld\n", ms, rss, execNs);
    return 0;
}
