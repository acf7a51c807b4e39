#pragma once

#include <atomic>

// Where the program reaches one platform service (the sound output, the
// window system, ...): one implementation is installed at a time, and with
// none the service's default is used. A service derives from its own slot:
//     class WindowSystem : public ServiceSlot<WindowSystem> { ... };
// and says next to its default implementation which one that is:
//     template <> WindowSystem &ServiceSlot<WindowSystem>::fallback() { ... }
// Any thread may ask for the current one.
template <class Service> class ServiceSlot {
public:
    // The installed implementation, else the default.
    static Service &current()
    {
        if (Service *service = s_installed.load(std::memory_order_acquire))
            return *service;
        return fallback();
    }
    // Installs service (not owned; null: the default again) and returns the
    // one it replaces, null when that was the default.
    static Service *install(Service *service)
    {
        return s_installed.exchange(service, std::memory_order_acq_rel);
    }

private:
    // Made on first use and kept until the process ends.
    static Service &fallback();

    static inline std::atomic<Service *> s_installed{nullptr};
};

// Installs a service for the lifetime of a scope (tests, mostly), then puts
// back the one it replaced.
template <class Service> class ScopedInstall {
public:
    explicit ScopedInstall(Service *service) : m_previous(Service::install(service)) {}
    ~ScopedInstall() { Service::install(m_previous); }
    ScopedInstall(const ScopedInstall &) = delete;
    ScopedInstall &operator=(const ScopedInstall &) = delete;

private:
    Service *m_previous;
};
