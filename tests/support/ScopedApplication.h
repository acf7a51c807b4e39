#pragma once

#include "framework/forms/Application.h"

// Makes app the program's application object (Application) while it lives,
// and puts back the one before on leaving, however the scope is left (a
// failed ASSERT returns from the test, a throw from a fixture's set-up): no
// test leaves the global pointing at an object it destroyed.
class ScopedApplication {
public:
    explicit ScopedApplication(TApplication *app) : m_previous(Application) { Application = app; }
    ~ScopedApplication() { Application = m_previous; }
    ScopedApplication(const ScopedApplication &) = delete;
    ScopedApplication &operator=(const ScopedApplication &) = delete;

private:
    TApplication *m_previous;
};
