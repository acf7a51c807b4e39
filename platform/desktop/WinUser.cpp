/*
 * Serves window calls from two places: messages go through a process-wide table from window number
 * to handler, and the other window calls are handed to the current WindowSystem. A posted message
 * is queued on the application object. Its handler is looked up once at posting, to refuse a
 * window without one, and again at delivery, so a handler replaced in between gives way to the new
 * one. Separately, an event filter owned by a window keeps that window's skip-taskbar mark in
 * place across hides and shows.
 */
#include "platform/desktop/WinUser.h"

#include "platform/desktop/WindowSystem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct Route {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<const WindowProc>> procs;

    // Returns a shared owner, so the handler can be called with the lock released: it may then
    // register or unregister handlers itself, and its function object outlives being replaced
    // while it runs.
    std::shared_ptr<const WindowProc> find(HWND window)
    {
        std::lock_guard guard(lock);
        const auto it = procs.find(window);
        return it == procs.end() ? nullptr : it->second;
    }
};

Route &route()
{
    static Route r;
    return r;
}

} // namespace

void registerWindowProc(HWND window, WindowProc proc)
{
    // An empty function cannot be called, so it removes the route instead of being stored.
    if (!proc) {
        unregisterWindowProc(window);
        return;
    }
    Route &r = route();
    std::lock_guard guard(r.lock);
    r.procs[window] = std::make_shared<const WindowProc>(std::move(proc));
}

void unregisterWindowProc(HWND window)
{
    Route &r = route();
    std::lock_guard guard(r.lock);
    r.procs.erase(window);
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !route().find(window))
        return FALSE;
    QMetaObject::invokeMethod(
        app,
        [window, message, wParam, lParam] {
            // Looked up again: the handler may have gone since the post.
            if (const auto proc = route().find(window))
                (*proc)(message, wParam, lParam);
        },
        Qt::QueuedConnection);
    return TRUE;
}

HWND FindWindowA(const char *, const char *windowName)
{
    return WindowSystem::current().findWindow(windowName);
}

HWND findOwnWindow(const char *windowName)
{
    return WindowSystem::current().findOwnWindow(windowName);
}

BOOL SetWindowTextA(HWND window, const char *text)
{
    return WindowSystem::current().setWindowText(window, text);
}

BOOL ShowWindow(HWND window, int command)
{
    return WindowSystem::current().showWindow(window, command);
}

BOOL IsIconic(HWND window)
{
    return WindowSystem::current().isIconic(window);
}

BOOL BringWindowToTop(HWND window)
{
    return WindowSystem::current().bringWindowToTop(window);
}

BOOL GetCursorPos(POINT *point)
{
    // Without a position the caller's point is set to {0, 0}, and a null point makes the result
    // FALSE even when a position is known.
    const auto pos = WindowSystem::current().cursorPos();
    if (point)
        *point = pos.value_or(POINT{});
    return pos && point;
}

std::optional<QMargins> frameExtents(HWND window)
{
    return WindowSystem::current().frameExtents(window);
}

BOOL requestFrameExtents(HWND window)
{
    return WindowSystem::current().requestFrameExtents(window);
}

BOOL isFrameExtentsChange(const QByteArray &eventType, const void *message)
{
    return WindowSystem::current().isFrameExtentsChange(eventType, message);
}

BOOL setSkipTaskbar(HWND window)
{
    return WindowSystem::current().setSkipTaskbar(window);
}

namespace {

// Marks its window before every show. A show that quickly follows a hide can
// race the window manager, which clears the state of a window it withdraws,
// so the mark is checked once more when the shown window is first exposed.
class TaskbarKeeper : public QObject {
public:
    explicit TaskbarKeeper(QWindow *window) : QObject(window)
    {
        // keepOffTaskbar looks for this name among the window's direct children, so a second call
        // adds no second filter.
        setObjectName(QStringLiteral("voxTaskbarKeeper"));
        window->installEventFilter(this);
    }

    static void mark(QWindow *window)
    {
        // winId() would create the native window, so a window that has none yet is left for its
        // Show event.
        if (window->handle())
            setSkipTaskbar(HWND(window->winId()));
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Show) {
            // Set at each show, so the first exposure after it repeats the mark and later
            // exposures cost nothing.
            m_recheck = true;
            mark(window);
        } else if (event->type() == QEvent::Expose && m_recheck && window->isExposed()) {
            m_recheck = false;
            mark(window);
        }
        return false;
    }

private:
    bool m_recheck = false;
};

} // namespace

void keepOffTaskbar(QWindow *window)
{
    if (!window || window->findChild<QObject *>(QStringLiteral("voxTaskbarKeeper"),
                                                Qt::FindDirectChildrenOnly))
        return;
    new TaskbarKeeper(window);
    TaskbarKeeper::mark(window);
}

void keepOffTaskbar(QWidget *widget)
{
    if (!widget)
        return;
    widget->winId(); // the native window, and with it windowHandle()
    keepOffTaskbar(widget->windowHandle());
}
