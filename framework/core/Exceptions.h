#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <string>

class QObject;

// The framework's error classes. Every failure the framework reports is one of
// these; the application object shows them in its error box.

class Exception : public std::exception {
public:
    explicit Exception(QString message);
    const QString &Message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

#define VOX_EXCEPTION_CLASS(Name, Base)                                                            \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
    };

VOX_EXCEPTION_CLASS(EStreamError, Exception)
VOX_EXCEPTION_CLASS(EFCreateError, EStreamError)
VOX_EXCEPTION_CLASS(EFOpenError, EStreamError)
VOX_EXCEPTION_CLASS(EFilerError, EStreamError)
VOX_EXCEPTION_CLASS(EReadError, EFilerError)
VOX_EXCEPTION_CLASS(EWriteError, EFilerError)
VOX_EXCEPTION_CLASS(EClassNotFound, EFilerError)
VOX_EXCEPTION_CLASS(EConvertError, Exception)
VOX_EXCEPTION_CLASS(EComponentError, Exception)
VOX_EXCEPTION_CLASS(EOutOfMemory, Exception)

#undef VOX_EXCEPTION_CLASS

// The framework's message texts, used as they stand.
namespace Msg {
inline constexpr const char *ReadError = "Stream read error";
inline constexpr const char *WriteError = "Stream write error";
inline constexpr const char *FOpenError = "Cannot open file %s";
inline constexpr const char *FCreateError = "Cannot create file %s";
inline constexpr const char *MemoryStreamError = "Out of memory while expanding memory stream";
inline constexpr const char *AssignError = "Cannot assign a %s to a %s";
inline constexpr const char *InvalidPropertyValue = "Invalid property value";
inline constexpr const char *UnknownProperty = "Property %s does not exist";
inline constexpr const char *ClassNotFound = "Class %s not found";
inline constexpr const char *MethodNotFound = "Method %s not found";
inline constexpr const char *DuplicateName = "A component named %s already exists";
inline constexpr const char *InvalidName = "'%s' is not a valid component name";
inline constexpr const char *InvalidLayout = "Invalid stream format";
} // namespace Msg

// Fills each "%s" of a message template with the next argument, in order.
QString formatMessage(const char *fmt, std::initializer_list<QString> args);

// Qt calls the program back through frames of its own, which an exception
// must never cross (Qt's libraries are built without exception support).
// So each place where Qt calls the framework or the program (an event
// override, a slot, a timer, a window procedure) runs what it calls through
// guarded(): an error raised there is handed to HandleEscapingException and
// the caller goes on as if the call had returned.

// Called within the catch block, so that it may rethrow to look at the
// error; set by the application object to show its error box. It must not
// throw. Unset, the error's message is logged.
extern std::function<void(QObject *sender)> HandleEscapingException;

// Reports the exception being handled as HandleEscapingException says.
void reportEscapingException(QObject *sender) noexcept;
// Logs the message of the exception being handled (category voxaline.errors).
void logEscapingException() noexcept;

// Runs f; false when it raised an error (which has been reported).
template <class F> bool guarded(QObject *sender, F &&f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (...) {
        reportEscapingException(sender);
        return false;
    }
}
