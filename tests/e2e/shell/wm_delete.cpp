// Sends a window the close request a window manager sends for its close box
// (WM_PROTOCOLS / WM_DELETE_WINDOW), straight to the window, so that it also
// reaches windows no window manager looks after (hidden ones).
//   wm_delete WINDOW-ID
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wm_delete WINDOW-ID\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy)
        return 2;
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(dpy, window, False, NoEventMask, &event);
    XSync(dpy, False);
    XCloseDisplay(dpy);
    return sent ? 0 : 1;
}
