/*
 * Holds the one definition of TEventBase's destructor, which is the default.
 */
#include "framework/Events.h"

TEventBase::~TEventBase() = default;
