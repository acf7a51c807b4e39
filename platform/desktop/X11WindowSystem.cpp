/*
 * Finds, inspects and changes windows by talking to the X server and its window manager through
 * xcb. The methods that use the connection hold m_lock and get a Server from server(), which
 * borrows Qt's connection while a Qt application exists and otherwise opens its own. Queries about
 * many windows are sent in batches before the first reply is read, since waiting for a reply costs
 * a round trip. What the window manager decides, such as activation or the state of a managed
 * window, is asked of it by messages sent to the root window; other changes go straight to the
 * server.
 */
#include "platform/desktop/X11WindowSystem.h"

#include <QRect>
#include <QScreen>
#include <QSizeF>

#include "platform/desktop/WinUser.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// xcb allocates replies and errors with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// ICCCM window states (WM_STATE).
constexpr std::uint32_t WithdrawnState = 0;
constexpr std::uint32_t IconicState = 3;
// EWMH: requests from a pager or taskbar are honoured without focus-stealing checks.
constexpr std::uint32_t SourcePager = 2;
constexpr std::uint32_t NetWmStateAdd = 1;

constexpr std::array atomNames{
    "_NET_CLIENT_LIST",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "WM_STATE",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_SKIP_TASKBAR",
    "_NET_WM_STATE_SKIP_PAGER",
    "_NET_ACTIVE_WINDOW",
    "WM_CHANGE_STATE",
    "WM_CLIENT_LEADER",
    "_NET_FRAME_EXTENTS",
    "_NET_REQUEST_FRAME_EXTENTS",
};
// Indexes into atomNames and into Server::atoms, so the names and these entries must keep the same
// order. The assertion below compares the lengths; two swapped entries would pass it and send the
// wrong atoms.
enum AtomIndex {
    NetClientList,
    NetWmName,
    Utf8String,
    WmState,
    NetWmState,
    NetWmStateHidden,
    NetWmStateSkipTaskbar,
    NetWmStateSkipPager,
    NetActiveWindow,
    WmChangeState,
    WmClientLeader,
    NetFrameExtents,
    NetRequestFrameExtents,
    AtomCount
};
static_assert(atomNames.size() == AtomCount);

// X ids have 32 bits while HWND is as wide as a pointer. Without the range test 0x100000001 would
// be cut to 1 and name some other window.
std::optional<xcb_window_t> toXid(HWND window)
{
    if (window == 0 || window > 0xffffffffu)
        return std::nullopt;
    return xcb_window_t(window);
}

// What the window manager and the server say about one window.
struct WindowState {
    bool mapped = false;
    std::optional<std::uint32_t> wmState; // WM_STATE, when the property is there
    std::vector<xcb_atom_t> netWmState;

    // A window manager gives the windows it manages a WM_STATE, so a missing property counts as
    // withdrawn.
    bool managed() const { return wmState && *wmState != WithdrawnState; }
};

} // namespace

struct X11WindowSystem::Server {
    xcb_connection_t *c = nullptr;
    bool owned = false; // opened here rather than borrowed from Qt
    xcb_window_t root = 0;
    std::array<xcb_atom_t, AtomCount> atoms{};

    // A borrowed connection stays Qt's to close; closing it here would cut off the whole user
    // interface.
    ~Server()
    {
        if (owned)
            xcb_disconnect(c);
    }

    static std::unique_ptr<Server> attach(xcb_connection_t *c, bool owned, int screen);

    xcb_atom_t atom(AtomIndex i) const { return atoms[i]; }
    bool broken() const { return xcb_connection_has_error(c) != 0; }
    // The server handles a connection's requests in order, so the reply to this cheap query shows
    // that those sent before it have been processed. The reply itself is not used.
    void sync() const
    {
        Reply<xcb_get_input_focus_reply_t>(
            xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    // Waits for the server's verdict on a request sent with a _checked call. Success means that
    // the server accepted it, not that a window manager has acted on it.
    bool check(xcb_void_cookie_t cookie) const
    {
        return !Reply<xcb_generic_error_t>(xcb_request_check(c, cookie));
    }

    std::optional<WindowState> stateOf(xcb_window_t w) const;
    // Minimised, as ICCCM or EWMH tells it.
    bool iconic(const WindowState &state) const
    {
        return (state.wmState && *state.wmState == IconicState) ||
               std::count(state.netWmState.begin(), state.netWmState.end(), atom(NetWmStateHidden));
    }
    std::vector<xcb_window_t> clientList() const;
    std::vector<xcb_window_t> otherTopLevels() const;
    std::vector<xcb_window_t> withoutHelpers(const std::vector<xcb_window_t> &windows) const;
    std::vector<std::optional<std::string>> titles(const std::vector<xcb_window_t> &windows) const;
    bool sendToRoot(const void *event, std::size_t size) const;
    bool clientMessage(xcb_window_t w, AtomIndex type, std::array<std::uint32_t, 5> data) const;
};

std::unique_ptr<X11WindowSystem::Server> X11WindowSystem::Server::attach(xcb_connection_t *c,
                                                                         bool owned, int screen)
{
    // Ownership is recorded before anything can fail, so a nullptr return on an owned connection
    // also closes it through the destructor.
    auto s = std::make_unique<Server>();
    s->c = c;
    s->owned = owned;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // A screen number beyond the last stops at the last: with 2 screens, number 5 gives the
    // second.
    for (int i = 0; i < screen && it.rem > 1; ++i)
        xcb_screen_next(&it);
    if (!it.data)
        return nullptr;
    s->root = it.data->root;

    // With only_if_exists 0 the server creates an unknown atom, so the name need not exist yet.
    // The requests go out together, for about one round trip rather than thirteen.
    std::array<xcb_intern_atom_cookie_t, AtomCount> cookies{};
    for (std::size_t i = 0; i < AtomCount; ++i)
        cookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(atomNames[i])), atomNames[i]);
    for (std::size_t i = 0; i < AtomCount; ++i) {
        Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
        if (!r)
            return nullptr;
        s->atoms[i] = r->atom;
    }
    return s;
}

std::optional<WindowState> X11WindowSystem::Server::stateOf(xcb_window_t w) const
{
    auto attrs = xcb_get_window_attributes(c, w);
    auto wmState = xcb_get_property(c, 0, w, atom(WmState), atom(WmState), 0, 2);
    auto netState = xcb_get_property(c, 0, w, atom(NetWmState), XCB_ATOM_ATOM, 0, 64);
    Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c, attrs, nullptr));
    Reply<xcb_get_property_reply_t> ws(xcb_get_property_reply(c, wmState, nullptr));
    Reply<xcb_get_property_reply_t> ns(xcb_get_property_reply(c, netState, nullptr));
    // The attributes reply fails for an id that names no window; a missing property is no failure
    // and leaves its field empty.
    if (!a)
        return std::nullopt;
    WindowState state;
    state.mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
    // Value lengths are in bytes, so 4 makes sure that the state word is there before it is read;
    // the second word of WM_STATE is not used.
    if (ws && ws->format == 32 && xcb_get_property_value_length(ws.get()) >= 4)
        state.wmState = *static_cast<const std::uint32_t *>(xcb_get_property_value(ws.get()));
    if (ns && ns->format == 32) {
        const auto *v = static_cast<const xcb_atom_t *>(xcb_get_property_value(ns.get()));
        state.netWmState.assign(v, v + xcb_get_property_value_length(ns.get()) / 4);
    }
    return state;
}

std::vector<xcb_window_t> X11WindowSystem::Server::clientList() const
{
    // The length limit counts 32-bit words, so up to 65536 windows are read. Without a window
    // manager that keeps the list the result is empty, and find falls through to otherTopLevels.
    Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom(NetClientList), XCB_ATOM_WINDOW, 0, 1u << 16),
        nullptr));
    if (!r || r->format != 32)
        return {};
    const auto *v = static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

// The root's children in stacking order, bottom first. A window manager's frame
// is not a window of its own: in its place come the client windows inside it,
// the children that carry WM_STATE (an embedded tray icon, say, has none).
std::vector<xcb_window_t> X11WindowSystem::Server::otherTopLevels() const
{
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *first = xcb_query_tree_children(tree.get());
    const std::vector<xcb_window_t> children(first,
                                             first + xcb_query_tree_children_length(tree.get()));

    // Requests go out in batches and the replies are read afterwards: a few
    // round trips in all, however many windows there are.
    std::vector<xcb_query_tree_cookie_t> treeCookies;
    for (xcb_window_t child : children)
        treeCookies.push_back(xcb_query_tree(c, child));
    std::vector<std::vector<xcb_window_t>> inside;
    for (const auto &cookie : treeCookies) {
        Reply<xcb_query_tree_reply_t> sub(xcb_query_tree_reply(c, cookie, nullptr));
        const xcb_window_t *g = sub ? xcb_query_tree_children(sub.get()) : nullptr;
        inside.emplace_back(g, g + (sub ? xcb_query_tree_children_length(sub.get()) : 0));
    }
    // stateCookies[i][j] belongs to inside[i][j], and the reading loop below depends on that.
    // Length 0 fetches no data, as the reply's type alone tells whether WM_STATE exists.
    std::vector<std::vector<xcb_get_property_cookie_t>> stateCookies;
    for (const auto &windows : inside) {
        stateCookies.emplace_back();
        for (xcb_window_t w : windows)
            stateCookies.back().push_back(
                xcb_get_property(c, 0, w, atom(WmState), atom(WmState), 0, 0));
    }

    std::vector<xcb_window_t> result;
    // A root child with clients inside is replaced by them, and one without stands for itself:
    // children F (holding client C) and P (holding none) give C, P.
    for (std::size_t i = 0; i < children.size(); ++i) {
        std::vector<xcb_window_t> clients;
        for (std::size_t j = 0; j < inside[i].size(); ++j) {
            Reply<xcb_get_property_reply_t> r(
                xcb_get_property_reply(c, stateCookies[i][j], nullptr));
            if (r && r->type != XCB_ATOM_NONE)
                clients.push_back(inside[i][j]);
        }
        if (clients.empty())
            result.push_back(children[i]);
        result.insert(result.end(), clients.begin(), clients.end());
    }
    return result;
}

// Leaves out a toolkit's client leader: a hidden window that is its own
// WM_CLIENT_LEADER and has no WM_CLASS. It stands for no program window, yet
// Qt titles it with the application's name.
std::vector<xcb_window_t>
X11WindowSystem::Server::withoutHelpers(const std::vector<xcb_window_t> &windows) const
{
    struct Cookies {
        xcb_get_property_cookie_t leader, wmClass;
    };
    // For WM_CLASS presence is enough, so no data is fetched; WM_CLIENT_LEADER is fetched as one
    // word to compare with the window's own id.
    std::vector<Cookies> cookies;
    for (xcb_window_t w : windows)
        cookies.push_back({xcb_get_property(c, 0, w, atom(WmClientLeader), XCB_ATOM_WINDOW, 0, 1),
                           xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 0)});
    std::vector<xcb_window_t> result;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Reply<xcb_get_property_reply_t> leader(
            xcb_get_property_reply(c, cookies[i].leader, nullptr));
        Reply<xcb_get_property_reply_t> wmClass(
            xcb_get_property_reply(c, cookies[i].wmClass, nullptr));
        const bool ownLeader =
            leader && leader->format == 32 && xcb_get_property_value_length(leader.get()) >= 4 &&
            *static_cast<const xcb_window_t *>(xcb_get_property_value(leader.get())) == windows[i];
        const bool hasClass = wmClass && wmClass->type != XCB_ATOM_NONE;
        // Both signs are required to drop a window, as an ordinary main window can name itself as
        // leader but has a WM_CLASS.
        if (!ownLeader || hasClass)
            result.push_back(windows[i]);
    }
    return result;
}

namespace {

std::string latin1ToUtf8(const char *s, int size)
{
    std::string out;
    for (int i = 0; i < size; ++i) {
        const auto ch = static_cast<unsigned char>(s[i]);
        if (ch < 0x80) {
            out += char(ch);
        } else {
            // Latin-1 codes equal Unicode code points, so two bytes suffice: 0xE9 gives 0xC0 | 3 =
            // 0xC3 and 0x80 | 0x29 = 0xA9.
            out += char(0xc0 | (ch >> 6));
            out += char(0x80 | (ch & 0x3f));
        }
    }
    return out;
}

bool isAscii(const std::string &s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

} // namespace

// Each window's title as UTF-8: _NET_WM_NAME, else WM_NAME; none when neither is set.
std::vector<std::optional<std::string>>
X11WindowSystem::Server::titles(const std::vector<xcb_window_t> &windows) const
{
    // Counted in 32-bit words, so a title is read up to 4096 bytes and a longer one is cut there.
    constexpr std::uint32_t maxWords = 1024;
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(windows.size());
    for (xcb_window_t w : windows)
        cookies.emplace_back(
            xcb_get_property(c, 0, w, atom(NetWmName), atom(Utf8String), 0, maxWords),
            xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, maxWords));
    std::vector<std::optional<std::string>> result;
    result.reserve(windows.size());
    for (const auto &[netCookie, wmCookie] : cookies) {
        Reply<xcb_get_property_reply_t> net(xcb_get_property_reply(c, netCookie, nullptr));
        Reply<xcb_get_property_reply_t> wm(xcb_get_property_reply(c, wmCookie, nullptr));
        auto text = [](const xcb_get_property_reply_t *r) {
            return static_cast<const char *>(xcb_get_property_value(r));
        };
        // A _NET_WM_NAME that is set but empty still wins and gives the title "". A WM_NAME of
        // type STRING is Latin-1 and is converted; other 8-bit types are taken byte for byte.
        if (net && net->type == atom(Utf8String) && net->format == 8) {
            result.emplace_back(std::string(text(net.get()),
                                            std::size_t(xcb_get_property_value_length(net.get()))));
        } else if (wm && wm->type != XCB_ATOM_NONE && wm->format == 8) {
            const int size = xcb_get_property_value_length(wm.get());
            result.emplace_back(wm->type == XCB_ATOM_STRING
                                    ? latin1ToUtf8(text(wm.get()), size)
                                    : std::string(text(wm.get()), std::size_t(size)));
        } else {
            result.emplace_back(std::nullopt);
        }
    }
    return result;
}

bool X11WindowSystem::Server::sendToRoot(const void *event, std::size_t size) const
{
    // Events travel as 32 bytes, whatever their type uses of them.
    std::array<char, 32> buffer{};
    // xcb_send_event reads 32 bytes from the pointer, while an xcb_unmap_notify_event_t has 16:
    // the zeroed buffer keeps it from reading past the event.
    std::memcpy(buffer.data(), event, std::min(size, buffer.size()));
    // A window manager selects these events on the root window, so a message sent there with these
    // masks reaches it.
    return check(xcb_send_event_checked(
        c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        buffer.data()));
}

bool X11WindowSystem::Server::clientMessage(xcb_window_t w, AtomIndex type,
                                            std::array<std::uint32_t, 5> data) const
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = w;
    event.type = atom(type);
    std::copy(data.begin(), data.end(), event.data.data32);
    return sendToRoot(&event, sizeof event);
}

X11WindowSystem::X11WindowSystem() = default;
X11WindowSystem::~X11WindowSystem() = default;

X11WindowSystem::Server *X11WindowSystem::server()
{
    // The screen $DISPLAY names; Qt uses the same.
    auto defaultScreen = [] {
        int screen = 0, display = 0;
        char *host = nullptr;
        if (xcb_parse_display(nullptr, &host, &display, &screen))
            std::free(host);
        return screen;
    };
    if (qGuiApp) {
        // Qt's platform decides: no X server behind "offscreen", say.
        xcb_connection_t *qt = nullptr;
#if QT_CONFIG(xcb)
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
                qt = x11->connection();
#endif
        if (!qt || xcb_connection_has_error(qt))
            return nullptr;
        // Kept while Qt's connection stays the same. A Server that opened its own connection
        // before the application existed is replaced here, and its destructor disconnects it.
        if (!m_server || m_server->c != qt)
            m_server = Server::attach(qt, false, defaultScreen());
        return m_server.get();
    }
    // Without an application a borrowed connection is one that Qt has given up, so its Server must
    // be dropped. owned is tested first, so that broken() is not asked of a connection that may be
    // gone.
    if (m_server && (!m_server->owned || m_server->broken()))
        m_server.reset();
    if (!m_server && std::getenv("DISPLAY")) {
        int screen = 0;
        xcb_connection_t *own = xcb_connect(nullptr, &screen);
        if (xcb_connection_has_error(own)) {
            // xcb_connect returns an object even on failure, and that object has to be released
            // too.
            xcb_disconnect(own);
            return nullptr;
        }
        m_server = Server::attach(own, true, screen);
    }
    return m_server.get();
}

template <class Act> bool X11WindowSystem::onWindow(HWND window, Act act)
{
    // act runs with m_lock held, on a connection that server() has just checked or opened; a bad
    // id or no server gives false without calling it.
    std::lock_guard guard(m_lock);
    Server *s = server();
    const auto w = toXid(window);
    return s && w && act(*s, *w);
}

template <class Act> bool X11WindowSystem::onWindowState(HWND window, Act act)
{
    // Reads the state fresh for each call, in the same locked section as act; other clients can
    // still change the window in between.
    return onWindow(window, [&act](Server &s, xcb_window_t w) {
        const auto state = s.stateOf(w);
        return state && act(s, w, *state);
    });
}

HWND X11WindowSystem::findWindow(const char *title)
{
    return find(title, nullptr);
}

HWND X11WindowSystem::findOwnWindow(const char *title)
{
    if (!qGuiApp)
        return 0;
    std::unordered_set<HWND> own;
    // winId() would create a native window for one that has none, so those are passed over.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->handle())
            own.insert(HWND(window->winId()));
    return own.empty() ? 0 : find(title, &own);
}

HWND X11WindowSystem::find(const char *title, const std::unordered_set<HWND> *among)
{
    std::lock_guard guard(m_lock);
    Server *s = server();
    if (!s)
        return 0;
    auto matches = [title](const std::optional<std::string> &t) {
        // A window without a title property matches the title "", just as one with an empty title
        // does.
        return !title || (t ? *t == title : *title == '\0');
    };
    std::unordered_set<xcb_window_t> seen;
    auto pick = [&](const std::vector<xcb_window_t> &listed, bool managed) -> HWND {
        std::vector<xcb_window_t> candidates;
        // seen is filled before the among test, so a window from the client list is not looked at
        // again in the second pass, where managed windows turn up inside their frames.
        for (xcb_window_t w : listed)
            if (seen.insert(w).second && (!among || among->count(w)))
                candidates.push_back(w);
        // The client list holds windows the window manager has taken on, so the hidden client
        // leaders are looked for in the second pass alone.
        if (!managed)
            candidates = s->withoutHelpers(candidates);
        const auto found = s->titles(candidates);
        for (std::size_t i = 0; i < candidates.size(); ++i)
            if (matches(found[i]))
                return candidates[i];
        return 0;
    };
    if (HWND w = pick(s->clientList(), true))
        return w;
    return pick(s->otherTopLevels(), false);
}

bool X11WindowSystem::setWindowText(HWND window, const char *text)
{
    return onWindow(window, [text](Server &s, xcb_window_t w) {
        const std::string value = text ? text : "";
        const auto size = std::uint32_t(value.size());
        // WM_NAME's type STRING means Latin-1, which agrees with UTF-8 for ASCII alone; other text
        // is labelled UTF8_STRING so that readers decode it rightly. If the first write fails, the
        // second is not tried.
        const bool ok =
            s.check(xcb_change_property_checked(s.c, XCB_PROP_MODE_REPLACE, w, s.atom(NetWmName),
                                                s.atom(Utf8String), 8, size, value.data())) &&
            s.check(xcb_change_property_checked(s.c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME,
                                                isAscii(value) ? xcb_atom_t(XCB_ATOM_STRING)
                                                               : s.atom(Utf8String),
                                                8, size, value.data()));
        s.sync();
        return ok;
    });
}

bool X11WindowSystem::showWindow(HWND window, int command)
{
    return onWindowState(window, [command](Server &s, xcb_window_t w, const WindowState &state) {
        // Taken from the state read before the command. Showing a withdrawn window therefore
        // returns false even when it succeeds, and so does a failed request.
        const bool wasShown = state.mapped || s.iconic(state);
        bool ok = true;
        switch (command) {
        case SW_HIDE: {
            // A window manager learns of a withdrawal from the synthetic
            // UnmapNotify (ICCCM 4.1.4), also when the window is iconic and so
            // already unmapped.
            ok = s.check(xcb_unmap_window_checked(s.c, w));
            xcb_unmap_notify_event_t event{};
            event.response_type = XCB_UNMAP_NOTIFY;
            event.event = s.root;
            event.window = w;
            ok = ok && s.sendToRoot(&event, sizeof event);
            break;
        }
        case SW_SHOWNORMAL:
        case SW_SHOW:
        case SW_RESTORE:
            // Mapping takes an iconic window back to the normal state; the
            // activation raises and focuses it.
            ok = s.check(xcb_map_window_checked(s.c, w)) &&
                 s.clientMessage(w, NetActiveWindow, {SourcePager, XCB_CURRENT_TIME, 0, 0, 0});
            break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED:
            // Only a managed window can be iconified: a withdrawn one is mapped
            // first, and the window manager handles the two requests in order.
            if (!state.managed())
                ok = s.check(xcb_map_window_checked(s.c, w));
            ok = ok && s.clientMessage(w, WmChangeState, {IconicState, 0, 0, 0, 0});
            break;
        default:
            return false;
        }
        s.sync();
        return ok && wasShown;
    });
}

bool X11WindowSystem::isIconic(HWND window)
{
    return onWindowState(
        window, [](Server &s, xcb_window_t, const WindowState &state) { return s.iconic(state); });
}

bool X11WindowSystem::bringWindowToTop(HWND window)
{
    return onWindowState(window, [](Server &s, xcb_window_t w, const WindowState &state) {
        // Without a sibling the window goes to the top of the whole stack. For a window it
        // manages, the window manager receives this request and decides on it.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        bool ok =
            s.check(xcb_configure_window_checked(s.c, w, XCB_CONFIG_WINDOW_STACK_MODE, &above));
        // Activation would also de-iconify or map it; a window that is not shown stays so.
        if (ok && state.mapped && state.managed())
            ok = s.clientMessage(w, NetActiveWindow, {SourcePager, XCB_CURRENT_TIME, 0, 0, 0});
        s.sync();
        return ok;
    });
}

namespace {

// The X server counts device pixels; Qt places windows and menus in logical
// ones, which differ on a scaled screen (QT_SCALE_FACTOR and the like). Qt
// keeps each screen's top-left corner where it is and scales from there.
POINT toLogical(POINT at)
{
    if (!qGuiApp)
        return at;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect logical = screen->geometry();
        // The device rectangle starts at the same corner and is scaled by ratio. At ratio 2, a
        // logical screen of 960 x 540 at (1920, 0) covers device x from 1920 to 3839; the point
        // (2920, 500) becomes 1920 + 1000 / 2 = 2420 and 0 + 500 / 2 = 250.
        const QRect device(logical.topLeft(), (QSizeF(logical.size()) * ratio).toSize());
        if (ratio <= 0 || !device.contains(at.x, at.y))
            continue;
        return POINT{logical.x() + int((at.x - logical.x()) / ratio),
                     logical.y() + int((at.y - logical.y()) / ratio)};
    }
    // A point on no screen comes back unscaled.
    return at;
}

} // namespace

std::optional<POINT> X11WindowSystem::cursorPos()
{
    POINT at{};
    {
        std::lock_guard guard(m_lock);
        Server *s = server();
        if (!s)
            return std::nullopt;
        Reply<xcb_query_pointer_reply_t> r(
            xcb_query_pointer_reply(s->c, xcb_query_pointer(s->c, s->root), nullptr));
        if (!r)
            return std::nullopt;
        at = POINT{r->root_x, r->root_y};
    }
    return toLogical(at);
}

bool X11WindowSystem::setSkipTaskbar(HWND window)
{
    return onWindowState(window, [](Server &s, xcb_window_t w, const WindowState &state) {
        // A copy of the list, because the direct write below replaces the property: the states
        // already there must be written back with the new ones.
        std::vector<xcb_atom_t> atoms = state.netWmState;
        bool changed = false;
        for (AtomIndex wanted : {NetWmStateSkipTaskbar, NetWmStateSkipPager}) {
            if (std::find(atoms.begin(), atoms.end(), s.atom(wanted)) == atoms.end()) {
                atoms.push_back(s.atom(wanted));
                changed = true;
            }
        }
        bool ok = true;
        if (!changed) {
            // Nothing to do.
        } else if (state.managed()) {
            // The window manager owns the state of a managed window (EWMH).
            ok = s.clientMessage(w, NetWmState,
                                 {NetWmStateAdd, s.atom(NetWmStateSkipTaskbar),
                                  s.atom(NetWmStateSkipPager), SourcePager, 0});
        } else {
            ok = s.check(xcb_change_property_checked(s.c, XCB_PROP_MODE_REPLACE, w,
                                                     s.atom(NetWmState), XCB_ATOM_ATOM, 32,
                                                     std::uint32_t(atoms.size()), atoms.data()));
        }
        s.sync();
        return ok;
    });
}

std::optional<QMargins> X11WindowSystem::frameExtents(HWND window)
{
    std::optional<QMargins> extents;
    onWindow(window, [&extents](Server &s, xcb_window_t w) {
        Reply<xcb_get_property_reply_t> r(xcb_get_property_reply(
            s.c, xcb_get_property(s.c, 0, w, s.atom(NetFrameExtents), XCB_ATOM_CARDINAL, 0, 4),
            nullptr));
        // Four 32-bit values make 16 bytes; a missing or short property leaves extents empty.
        if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) != 16)
            return false;
        // Left, right, top, bottom.
        const auto *v = static_cast<const std::uint32_t *>(xcb_get_property_value(r.get()));
        // QMargins takes left, top, right, bottom: the property 1, 2, 30, 4 becomes QMargins(1,
        // 30, 2, 4).
        extents = QMargins(int(v[0]), int(v[2]), int(v[1]), int(v[3]));
        return true;
    });
    return extents;
}

bool X11WindowSystem::requestFrameExtents(HWND window)
{
    return onWindow(window, [](Server &s, xcb_window_t w) {
        // The window manager answers by setting _NET_FRAME_EXTENTS; this does not wait for it.
        const bool ok = s.clientMessage(w, NetRequestFrameExtents, {0, 0, 0, 0, 0});
        xcb_flush(s.c);
        return ok;
    });
}

bool X11WindowSystem::isFrameExtentsChange(const QByteArray &eventType, const void *message)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client, so it is masked off before the types are
    // compared.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    std::lock_guard guard(m_lock);
    Server *s = server();
    // Neither the window nor whether the property was set or deleted is looked at; the caller has
    // to read frameExtents for the new value.
    return s && static_cast<const xcb_property_notify_event_t *>(message)->atom ==
                    s->atom(NetFrameExtents);
}
