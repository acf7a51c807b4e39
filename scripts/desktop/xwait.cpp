// Waits, with a deadline, until the desktop a test started is ready:
//   xwait wm SECONDS    a window manager has set _NET_SUPPORTING_WM_CHECK
//   xwait tray SECONDS  a system tray owns _NET_SYSTEM_TRAY_S<screen>
// Exits 0 when ready, 1 on time-out, 2 when the display cannot be opened.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

bool wmReady(Display *dpy)
{
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const int rc = XGetWindowProperty(dpy, DefaultRootWindow(dpy), check, 0, 1, False, XA_WINDOW,
                                      &type, &format, &count, &after, &data);
    const bool ready = rc == Success && type == XA_WINDOW && count == 1;
    if (data)
        XFree(data);
    return ready;
}

bool trayReady(Display *dpy)
{
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(DefaultScreen(dpy));
    return XGetSelectionOwner(dpy, XInternAtom(dpy, name.c_str(), False)) != None;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "wm") != 0 && std::strcmp(argv[1], "tray") != 0)) {
        std::fprintf(stderr, "usage: xwait wm|tray SECONDS\n");
        return 2;
    }
    const bool wantTray = std::strcmp(argv[1], "tray") == 0;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(long(std::atof(argv[2]) * 1000));
    Display *dpy = nullptr;
    while (!(dpy = XOpenDisplay(nullptr))) {
        if (std::chrono::steady_clock::now() > deadline)
            return 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (;;) {
        if (wantTray ? trayReady(dpy) : wmReady(dpy)) {
            XCloseDisplay(dpy);
            return 0;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            XCloseDisplay(dpy);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
