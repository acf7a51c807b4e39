/*
 * Sends messages in the program's own categories to stderr with a short prefix, and hands others
 * to the handler installed before.
 */
#include "platform/Messages.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstring>

namespace {

QtMessageHandler g_qtHandler = nullptr;

bool programCategory(const char *category)
{
    // The nine characters include the dot: "voxaline.channel" matches, "voxalinex" does not.
    return category &&
           (std::strcmp(category, "voxaline") == 0 || std::strncmp(category, "voxaline.", 9) == 0);
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!programCategory(context.category) || qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN")) {
        if (g_qtHandler) {
            g_qtHandler(type, context, message);
        } else {
            // Reached when a message arrives before the install call's result is stored.
            const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit() + '\n';
            std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
        }
        return;
    }
    const QByteArray line = "voxaline: " + message.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace

void installProgramMessageHandler()
{
    // A second install would return writeMessage itself, which would then call itself without end.
    if (g_qtHandler)
        return;
    g_qtHandler = qInstallMessageHandler(writeMessage);
}
