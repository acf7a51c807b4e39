#pragma once

#include "framework/layout/LayoutFormat.h"

#include <QMetaProperty>

class QObject;
struct QMetaObject;

// How published properties meet stored values: the layout reader and the
// writer (framework/authoring) share these rules so that whatever one writes
// the other reads back.

// Published: a Q_PROPERTY whose name starts with an upper-case letter. Qt's own
// (lower-case) properties are not stored.
bool isPublishedProperty(const QMetaProperty &prop);
// Whether a layout may leave the property out when its value equals a new
// object's. A class lists the published properties it declares without a
// default value, stored whatever they hold, as
//     Q_CLASSINFO("NoDefault", "Active TaskIconID")
// every other property takes a new object's value as its default.
bool declaresDefault(const QMetaObject *meta, const QMetaProperty &prop);
// A property that holds a QObject (Font, Glyph, Sound, ...).
bool isObjectProperty(const QMetaProperty &prop);
// The published property of that name, matched without regard to ASCII case;
// an invalid QMetaProperty when there is none.
QMetaProperty findPublishedProperty(const QMetaObject *meta, const QByteArray &name);
// The same among all properties, published or not.
QMetaProperty findNamedProperty(const QMetaObject *meta, const QByteArray &name);
// The object held by an object property when it is an owned part of its
// holder (not a component, which a reference would point to); null otherwise.
QObject *ownedObjectValue(const QMetaProperty &prop, const QObject *holder);

// The values an integer property type holds, as far as a stored integer
// (signed 64-bit) reaches; false for a type that is not an integer.
bool integerRange(int typeId, qint64 &min, qint64 &max);
bool isUnsignedType(int typeId);
// The value to write into a property; false when the stored value does not
// suit the property's type.
bool fromLayoutValue(const QMetaProperty &prop, const LayoutValue &value, QVariant &out);
