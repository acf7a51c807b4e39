"""What a screen reader learns of the program over AT-SPI, read with pyatspi.

    atspi.py PID TITLE        the shown window's accessible tree, one object a line:
                              role, name, and marks: "hidden" for an object not
                              showing, "outside" for one that claims a place
                              outside the window; a text object adds its first
                              line
    atspi.py focus NAME       one line per focus that a program of that name
                              reports, as it comes: role, name and the marks;
                              "listening" first, once registered for them (a
                              program started afterwards sends them all)

Exit code 1 when the program, or a window of that title that shows, is not
(yet) in the registry.
"""
import sys

import pyatspi


def program(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def extents(obj):
    try:
        e = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return None
    return e.x, e.y, e.width, e.height


def inside(inner, outer):
    x, y, w, h = inner
    ox, oy, ow, oh = outer
    return x >= ox and y >= oy and x + w <= ox + ow and y + h <= oy + oh


def describe(obj, frame):
    marks = []
    if not obj.getState().contains(pyatspi.STATE_SHOWING):
        marks.append("hidden")
    # Extents of no size claim no place (Qt's for what is not shown).
    place = extents(obj)
    if place is not None and frame is not None and place[2:] != (0, 0) and not inside(place, frame):
        marks.append("outside")
    line = f"{obj.getRoleName()} '{obj.name}'"
    if obj.getRole() == pyatspi.ROLE_TEXT:
        text = obj.queryText()
        line += ' "' + text.getText(0, text.characterCount).split("\n")[0] + '"'
    return " ".join([line] + marks)


def dump(obj, frame, depth=0):
    print("  " * depth + describe(obj, frame))
    for i in range(obj.childCount):
        child = obj.getChildAtIndex(i)
        if child is not None:
            dump(child, frame, depth + 1)


def top_level(app, accept):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and accept(window):
            return window
    return None


def main():
    if sys.argv[1] == "focus":
        return listen(sys.argv[2])
    pid = int(sys.argv[1])
    app = program(pid)
    if app is None:
        return 1
    window = top_level(app, lambda w: w.name == sys.argv[2]
                       and w.getState().contains(pyatspi.STATE_SHOWING))
    if window is None:
        return 1
    dump(window, extents(window))
    return 0


def listen(name):
    def focused(event):
        if not event.detail1 or event.host_application.name != name:
            return
        window = event.source
        while window.parent is not None and window.parent.getRole() != pyatspi.ROLE_APPLICATION:
            window = window.parent
        print(describe(event.source, extents(window)), flush=True)

    pyatspi.Registry.registerEventListener(focused, "object:state-changed:focused")
    print("listening", flush=True)
    pyatspi.Registry.start()
    return 0


sys.exit(main())
