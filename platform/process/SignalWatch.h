#pragma once

#include <functional>
#include <initializer_list>

class QObject;

// Runs handler in context's event loop each time a signal of one of these
// numbers arrives: the signal handler only writes a byte to a pipe, so
// whatever handler does is safe. A later watch of a signal takes it over.
void watchSignals(std::initializer_list<int> numbers, QObject *context,
                  std::function<void()> handler);
