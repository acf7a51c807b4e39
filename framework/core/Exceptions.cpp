#include "framework/core/Exceptions.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcErrors, "voxaline.errors")
} // namespace

std::function<void(QObject *sender)> HandleEscapingException;

Exception::Exception(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toStdString())
{
}

QString formatMessage(const char *fmt, std::initializer_list<QString> args)
{
    const QString text = QString::fromLatin1(fmt);
    QString out;
    auto arg = args.begin();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%s" with no argument left is copied as it stands, and surplus arguments are ignored.
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] == u's' && arg != args.end()) {
            out += *arg++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

void reportEscapingException(QObject *sender) noexcept
{
    if (HandleEscapingException) {
        HandleEscapingException(sender);
        return;
    }
    logEscapingException();
}

void logEscapingException() noexcept
{
    try {
        throw;
    } catch (const Exception &e) {
        qCWarning(lcErrors, "%s", qUtf8Printable(e.Message()));
    } catch (const std::exception &e) {
        qCWarning(lcErrors, "%s", e.what());
    } catch (...) {
        qCWarning(lcErrors, "Unknown error");
    }
}
