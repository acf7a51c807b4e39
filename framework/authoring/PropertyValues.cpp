/*
 * Converts the current value of a Qt property into the typed value that a layout stores.
 * Enumerations and flags are settled first and become key names, then integers of every width,
 * then the remaining types by their meta type. A false result means that the value has no stored
 * form, and out is then left untouched. The writer uses the same conversion for a component's
 * value and for its default, so the two are compared in stored form.
 */
#include "framework/authoring/PropertyValues.h"
#include "framework/layout/LayoutProperties.h"

#include <QColor>
#include <QMetaEnum>
#include <QStringList>
#include <QVariant>
#include <limits>

bool toLayoutValue(const QMetaProperty &prop, const QVariant &value, LayoutValue &out)
{
    if (!value.isValid())
        return false;
    if (prop.isEnumType()) {
        const QMetaEnum e = prop.enumerator();
        const int v = value.toInt();
        if (e.isFlag()) {
            // Keys in declaration order, each adding bits not yet named.
            QList<QByteArray> keys;
            // left holds the bits still without a name. With keys A=1, B=2 and AB=3 in that order,
            // a value of 3 gives A and B, and AB adds nothing; were AB declared first, it would
            // stand alone. Keys of value 0 are skipped, so a value of 0 gives an empty set.
            int left = v;
            for (int i = 0; i < e.keyCount(); ++i) {
                const int k = e.value(i);
                if (k != 0 && (v & k) == k && (left & k) != 0) {
                    keys.append(e.key(i));
                    left &= ~k;
                }
            }
            if (left != 0)
                return false; // bits that no key names cannot be stored
            out = LayoutValue::set(keys);
        } else {
            const char *key = e.valueToKey(v);
            if (!key)
                return false; // nor can a value that is not one of the enumeration's
            out = LayoutValue::ident(key);
        }
        return true;
    }
    const int typeId = prop.metaType().id();
    qint64 min = 0, max = 0;
    // Only the answer counts here; the limits it may fill in are not used.
    if (integerRange(typeId, min, max)) {
        if (isUnsignedType(typeId)) {
            // Stored integers are signed 64-bit, so a larger unsigned value would turn negative in
            // the cast.
            const qulonglong u = value.toULongLong();
            if (u > qulonglong(std::numeric_limits<qint64>::max()))
                return false;
            out = LayoutValue::number(qint64(u));
        } else {
            out = LayoutValue::number(value.toLongLong());
        }
        return true;
    }
    switch (typeId) {
    case QMetaType::Bool:
        out = LayoutValue::boolean(value.toBool());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out = LayoutValue::floating(value.toDouble());
        return true;
    case QMetaType::QString:
        out = LayoutValue::string(value.toString().toUtf8());
        return true;
    case QMetaType::QByteArray:
        out = LayoutValue::string(value.toByteArray());
        return true;
    case QMetaType::QStringList: {
        QList<QByteArray> lines;
        for (const QString &s : value.toStringList())
            lines.append(s.toUtf8());
        out = LayoutValue::strings(lines);
        return true;
    }
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        // Layouts hold opaque colours only, as 0xRRGGBB.
        if (!c.isValid() || c.alpha() != 255)
            return false;
        // rgb() carries the alpha in its top byte, which the mask removes: 0xFF102030 is stored as
        // 0x102030, or 1056816.
        out = LayoutValue::number(qint64(c.rgb() & 0xFFFFFFu));
        return true;
    }
    default:
        return false;
    }
}
