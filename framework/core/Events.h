#pragma once

#include <QByteArray>
#include <QMetaMethod>
#include <QMetaObject>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>

// An event property of a component: either bound by name to an invokable
// handler of a form (as a layout binds it), or set directly in code.
class TEventBase {
public:
    TEventBase() = default;
    TEventBase(const TEventBase &) = delete;
    TEventBase &operator=(const TEventBase &) = delete;
    virtual ~TEventBase();

    // Binds to receiver's Q_INVOKABLE method of that name whose parameters
    // match the event's. False, and unchanged, when the receiver has none.
    virtual bool bind(QObject *receiver, const QByteArray &method) = 0;
    virtual bool isSet() const = 0;
    virtual void clear() = 0;
    // The receiver and method name of a binding made by bind(); null and
    // empty for an unset event or one set in code.
    QObject *receiver() const { return m_receiver.data(); }
    const QByteArray &methodName() const { return m_method; }

protected:
    QPointer<QObject> m_receiver;
    QByteArray m_method;
};

namespace detail {
template <class T> QByteArray eventArgTypeName()
{
    QByteArray name = QMetaType::fromType<std::remove_cvref_t<T>>().name();
    if constexpr (std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>)
        name += '&';
    return name;
}
} // namespace detail

template <class... Args> class TEvent : public TEventBase {
public:
    using Handler = std::function<void(Args...)>;

    void set(Handler handler)
    {
        m_handler = std::move(handler);
        m_receiver = nullptr;
        m_method.clear();
    }
    bool isSet() const override { return bool(m_handler); }
    explicit operator bool() const { return isSet(); }
    void clear() override { set(nullptr); }

    // Runs the handler, if any. The handler is copied first, so that it may
    // rebind or clear this event while it runs.
    void operator()(Args... args) const
    {
        if (!m_handler)
            return;
        const Handler handler = m_handler;
        handler(std::forward<Args>(args)...);
    }

    bool bind(QObject *receiver, const QByteArray &method) override
    {
        if (!receiver)
            return false;
        QByteArray signature = method + '(';
        bool first = true;
        ((signature += (first ? "" : ","), signature += detail::eventArgTypeName<Args>(),
          first = false),
         ...);
        signature += ')';
        const QMetaObject *meta = receiver->metaObject();
        const int index = meta->indexOfMethod(QMetaObject::normalizedSignature(signature));
        if (index < 0)
            return false;
        const QMetaMethod mm = meta->method(index);
        QPointer<QObject> target(receiver);
        auto names = std::make_shared<std::array<QByteArray, sizeof...(Args)>>(
            std::array<QByteArray, sizeof...(Args)>{detail::eventArgTypeName<Args>()...});
        m_handler = [target, mm, names](Args... args) {
            if (!target)
                return;
            invokeWith(target.data(), mm, *names, std::index_sequence_for<Args...>{},
                       std::forward<Args>(args)...);
        };
        m_receiver = receiver;
        m_method = method;
        return true;
    }

private:
    template <size_t... I, class... A>
    static void invokeWith(QObject *target, const QMetaMethod &mm,
                           const std::array<QByteArray, sizeof...(Args)> &names,
                           std::index_sequence<I...>, A &&...args)
    {
        mm.invoke(target, Qt::DirectConnection,
                  QGenericArgument(names[I].constData(),
                                   static_cast<const void *>(std::addressof(args)))...);
    }

    Handler m_handler;
};

using TNotifyEvent = TEvent<QObject *>;
