/*
 * Gives the event base class its out-of-line virtual destructor.
 */
#include "framework/core/Events.h"

TEventBase::~TEventBase() = default;
