#pragma once

#include "framework/layout/LayoutFormat.h"

#include <QMetaProperty>

class QVariant;

// The stored form of a property's value, the opposite of fromLayoutValue
// (framework/layout/LayoutProperties.h); false for a type that is not stored.
bool toLayoutValue(const QMetaProperty &prop, const QVariant &value, LayoutValue &out);
