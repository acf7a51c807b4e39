/*
 * Steers Qt's start through the environment and the message handler. QtStartWatch swaps in a
 * handler that collects messages, then QtPlatformChoice may set QT_QPA_PLATFORM, and each puts
 * back what it changed when destroyed. The handler finds its state through the global g_watch, so
 * a single QtStartWatch may exist at a time.
 */
#include "platform/desktop/QtPlatform.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QList>
#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcPlatform, "voxaline.platform")

bool isSet(const char *value)
{
    return value && *value;
}

// A message of Qt's held back while Qt starts.
struct HeldMessage {
    QtMsgType type;
    // Copies, because the context's pointers need not outlive the handler call.
    QByteArray file, function, category;
    int line;
    QString text;
};

struct StartWatch {
    QtMessageHandler before = nullptr;
    std::string noDisplay; // the line, should the start fail
    QList<HeldMessage> held;
};
StartWatch *g_watch = nullptr;

void watchStart(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    StartWatch &watch = *g_watch;
    if (type == QtFatalMsg) {
        // Qt found no platform to run on (the only end its start has).
        if (lcPlatform().isCriticalEnabled()) {
            const QMessageLogContext own(__FILE__, __LINE__, Q_FUNC_INFO,
                                         lcPlatform().categoryName());
            watch.before(QtCriticalMsg, own, QString::fromStdString(watch.noDisplay));
        }
        // _exit flushes no stdio buffers, so stderr is flushed by hand. Leaving here also keeps
        // control from returning to Qt, which aborts after a fatal message.
        std::fflush(stderr);
        ::_exit(1);
    }
    watch.held.append({type, context.file, context.function, context.category, context.line, text});
}

} // namespace

std::string noDisplayMessage(const char *display, const char *waylandDisplay,
                             const char *qtPlatform)
{
    std::string tried;
    std::string unset;
    // With DISPLAY=:0 and no WAYLAND_DISPLAY, tried becomes "DISPLAY=:0" and unset
    // "WAYLAND_DISPLAY", giving "cannot open a display: tried DISPLAY=:0; WAYLAND_DISPLAY is not
    // set".
    for (const auto &[name, value] :
         {std::pair{"DISPLAY", display}, {"WAYLAND_DISPLAY", waylandDisplay}}) {
        std::string &list = isSet(value) ? tried : unset;
        list += list.empty() ? "" : " and ";
        list += isSet(value) ? std::string(name) + "=" + value : std::string(name);
    }
    std::string line;
    if (tried.empty())
        line = "no display to show a window on: DISPLAY and WAYLAND_DISPLAY are not set";
    else
        line = "cannot open a display: tried " + tried +
               (unset.empty() ? "" : "; " + unset + " is not set");
    if (isSet(qtPlatform))
        line += std::string(" (QT_QPA_PLATFORM=") + qtPlatform + ")";
    return line;
}

QtStartWatch::QtStartWatch()
{
    // Filled before the handler goes in, as watchStart uses g_watch without a null check.
    g_watch = new StartWatch;
    g_watch->noDisplay = noDisplayMessage(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                          std::getenv("QT_QPA_PLATFORM"));
    g_watch->before = qInstallMessageHandler(watchStart);
}

QtStartWatch::~QtStartWatch()
{
    // The old handler comes back first, so that a message logged during the replay goes straight
    // to it and does not grow the list being walked.
    qInstallMessageHandler(g_watch->before);
    for (const HeldMessage &message : std::as_const(g_watch->held)) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(),
                                         message.category.constData());
        g_watch->before(message.type, context, message.text);
    }
    delete g_watch;
    g_watch = nullptr;
}

std::optional<std::string> preferredQtPlatform(const char *waylandDisplay, const char *display,
                                               const char *qtPlatform, bool platformArgument)
{
    if (platformArgument || isSet(qtPlatform))
        return std::nullopt;
    // Qt tries the names in order. With just one display set there is nothing to prefer, and Qt
    // chooses.
    if (isSet(waylandDisplay) && isSet(display))
        return "xcb;wayland";
    return std::nullopt;
}

QtPlatformChoice::QtPlatformChoice(int argc, const char *const *argv)
{
    bool argument = false;
    for (int i = 1; i < argc && argv[i]; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            argument = true;
    const auto platform =
        preferredQtPlatform(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
                            std::getenv("QT_QPA_PLATFORM"), argument);
    if (!platform)
        return;
    // A value found here can only be empty, since a non-empty one made preferredQtPlatform return
    // nothing. Keeping it apart from "not set" tells the destructor whether to restore or to
    // unset.
    if (const char *before = std::getenv("QT_QPA_PLATFORM"))
        m_before = before;
    m_set = ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1) == 0;
}

QtPlatformChoice::~QtPlatformChoice()
{
    if (!m_set)
        return;
    if (m_before)
        ::setenv("QT_QPA_PLATFORM", m_before->c_str(), 1);
    else
        ::unsetenv("QT_QPA_PLATFORM");
}

bool onWayland()
{
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void noteWindowSystemLimits()
{
    static bool noted = false;
    if (noted || !onWayland())
        return;
    // Marked only once Qt is known to run on Wayland, so a call made before the application exists
    // does not use up the one message.
    noted = true;
    qCInfo(lcPlatform,
           "running on Wayland, where windows cannot be kept off the taskbar or placed by the"
           " program; with an X server beside the compositor (XWayland, DISPLAY set) they can.");
}
