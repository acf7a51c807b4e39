#include "framework/layout/LayoutProperties.h"
#include "framework/core/Component.h"

#include <QColor>
#include <QHash>
#include <QMetaEnum>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Case-insensitive key lookup, as every name in a layout is matched.
bool enumKeyValue(const QMetaEnum &e, const QByteArray &key, int &value)
{
    // Keys are tried in declaration order, and value is written only on a match.
    for (int i = 0; i < e.keyCount(); ++i) {
        if (qstricmp(e.key(i), key.constData()) == 0) {
            value = e.value(i);
            return true;
        }
    }
    return false;
}

// The values of T, as far as a stored integer (signed 64-bit) reaches:
// larger values are not stored.
template <class T> bool rangeOf(qint64 &min, qint64 &max)
{
    min = static_cast<qint64>(std::numeric_limits<T>::min());
    // The comparison is made in quint64, where both limits fit. For quint64 itself the upper limit
    // becomes 2^63 - 1; for smaller types it is the type's own maximum.
    max = static_cast<qint64>(
        std::min<quint64>(std::numeric_limits<T>::max(), std::numeric_limits<qint64>::max()));
    // Always true, so that integerRange can return the call's result directly.
    return true;
}

} // namespace

// Doubles as the test for an integer type: false means that typeId is none, and min and max are
// then left alone.
bool integerRange(int typeId, qint64 &min, qint64 &max)
{
    switch (typeId) {
    case QMetaType::Int:
        return rangeOf<int>(min, max);
    case QMetaType::UInt:
        return rangeOf<unsigned>(min, max);
    case QMetaType::Short:
        return rangeOf<short>(min, max);
    case QMetaType::UShort:
        return rangeOf<unsigned short>(min, max);
    case QMetaType::SChar:
    // Plain char is given the range -128 to 127 on every platform, whatever the signedness of char
    // there.
    case QMetaType::Char:
        return rangeOf<signed char>(min, max);
    case QMetaType::UChar:
        return rangeOf<unsigned char>(min, max);
    case QMetaType::Long:
        return rangeOf<long>(min, max);
    case QMetaType::LongLong:
        return rangeOf<qint64>(min, max);
    case QMetaType::ULong:
        return rangeOf<unsigned long>(min, max);
    case QMetaType::ULongLong:
        return rangeOf<quint64>(min, max);
    default:
        return false;
    }
}

bool isUnsignedType(int typeId)
{
    return typeId == QMetaType::UInt || typeId == QMetaType::UShort || typeId == QMetaType::UChar ||
           typeId == QMetaType::ULong || typeId == QMetaType::ULongLong;
}

bool isPublishedProperty(const QMetaProperty &prop)
{
    // An invalid property may come in, for example from a failed lookup, and counts as not
    // published.
    const char *name = prop.name();
    return prop.isValid() && name && name[0] >= 'A' && name[0] <= 'Z';
}

bool declaresDefault(const QMetaObject *meta, const QMetaProperty &prop)
{
    // The count takes in the base classes' entries too, so a property keeps
    // the declaration of the class that published it.
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        // Several NoDefault entries may exist along the class chain, so the search goes on after
        // one that does not list the property.
        if (qstrcmp(info.name(), "NoDefault") != 0)
            continue;
        // Names are whole words parted by single spaces and, unlike the lookups below, are
        // compared with regard to case.
        const QList<QByteArray> names = QByteArray(info.value()).split(' ');
        if (names.contains(QByteArray(prop.name())))
            return false;
    }
    return true;
}

bool isObjectProperty(const QMetaProperty &prop)
{
    return prop.metaType().flags().testFlag(QMetaType::PointerToQObject);
}

namespace {

// A class's properties by lower-case name, the newest declaration of each
// name (a derived class's property hides its base's): all of them, and the
// published ones. A layout asks each class for the same few names again and
// again, and a form for the name of each of its components; looking through
// the properties makes a description of each one it passes, so each class
// is looked through once.
struct PropertyNames {
    QHash<QByteArray, QMetaProperty> all;
    QHash<QByteArray, QMetaProperty> published;
};

// Fills a class's entry on the first request and answers later ones from it. The key is the
// meta-object's address and entries are not dropped, so this relies on meta-objects that stay
// alive.
QMetaProperty findProperty(const QMetaObject *meta, const QByteArray &name, bool published)
{
    static QMutex lock;
    static QHash<const QMetaObject *, PropertyNames> classes;
    // Held until the result has been copied out, since names points into the shared hash and
    // another thread's insert could move its entries.
    const QMutexLocker locker(&lock);
    auto names = classes.constFind(meta);
    if (names == classes.cend()) {
        PropertyNames found;
        // Qt numbers base class properties first, so counting down meets the most derived
        // declaration first, and the contains tests below keep it.
        for (int i = meta->propertyCount() - 1; i >= 0; --i) {
            const QMetaProperty prop = meta->property(i);
            const QByteArray key = QByteArray(prop.name()).toLower();
            if (!found.all.contains(key))
                found.all.insert(key, prop);
            // Checked apart from the full table: if a derived class declares name and its base
            // Name, the full table keeps name while the published one still finds Name.
            if (isPublishedProperty(prop) && !found.published.contains(key))
                found.published.insert(key, prop);
        }
        names = classes.insert(meta, std::move(found));
    }
    // A name that is missing gives a default-constructed QMetaProperty, which is invalid; callers
    // test isValid.
    return (published ? names->published : names->all).value(name.toLower());
}

} // namespace

QMetaProperty findPublishedProperty(const QMetaObject *meta, const QByteArray &name)
{
    return findProperty(meta, name, true);
}

QMetaProperty findNamedProperty(const QMetaObject *meta, const QByteArray &name)
{
    return findProperty(meta, name, false);
}

// Used to step into a dotted path. The validity check comes first so that the result of a failed
// lookup can be passed in directly.
QObject *ownedObjectValue(const QMetaProperty &prop, const QObject *holder)
{
    if (!prop.isValid() || !isObjectProperty(prop) || !prop.isReadable())
        return nullptr;
    QObject *value = prop.read(holder).value<QObject *>();
    // A property that returns its own holder is refused too, as it leads to no separate part.
    if (!value || value == holder || asComponent(value))
        return nullptr;
    return value;
}

// Checks that the stored kind suits the property before making the variant. Writing it is left to
// the caller.
bool fromLayoutValue(const QMetaProperty &prop, const LayoutValue &value, QVariant &out)
{
    if (prop.isEnumType()) {
        // By key only: a number could be no value of the enumeration at all.
        const QMetaEnum e = prop.enumerator();
        int result = 0;
        if (e.isFlag() && value.type == LayoutValueType::Set) {
            // The order of keys and repeated keys make no difference, as their bits are or-ed. An
            // empty set gives 0, and one unknown key rejects the whole set.
            for (const QByteArray &key : value.items) {
                int k = 0;
                if (!enumKeyValue(e, key, k))
                    return false;
                result |= k;
            }
        } else if (!e.isFlag() && value.type == LayoutValueType::Ident) {
            if (!enumKeyValue(e, value.bytes, result))
                return false;
        } else {
            return false;
        }
        out = QVariant(result);
        return true;
    }
    const int typeId = prop.metaType().id();
    qint64 min = 0, max = 0;
    if (integerRange(typeId, min, max)) {
        // The range check has to come before the write, where a 64-bit number is converted to the
        // property's type. For an unsigned char, 255 passes while 256 and -1 are refused.
        if (!value.isInteger() || value.integer < min || value.integer > max)
            return false;
        out = QVariant(value.integer);
        return true;
    }
    switch (typeId) {
    case QMetaType::Bool:
        if (value.type != LayoutValueType::False && value.type != LayoutValueType::True)
            return false;
        out = QVariant(value.type == LayoutValueType::True);
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        // Whole numbers are accepted as well, so a stored 3 sets a floating-point property to 3.0.
        if (value.type == LayoutValueType::Double)
            out = QVariant(value.real);
        else if (value.isInteger())
            out = QVariant(double(value.integer));
        else
            return false;
        return true;
    case QMetaType::QString:
        if (value.type != LayoutValueType::String)
            return false;
        out = QVariant(QString::fromUtf8(value.bytes));
        return true;
    case QMetaType::QByteArray:
        if (value.type != LayoutValueType::String && value.type != LayoutValueType::Binary)
            return false;
        out = QVariant(value.bytes);
        return true;
    case QMetaType::QStringList: {
        if (value.type != LayoutValueType::Strings)
            return false;
        QStringList lines;
        for (const QByteArray &s : value.items)
            lines.append(QString::fromUtf8(s));
        out = QVariant(lines);
        return true;
    }
    case QMetaType::QColor:
        // The upper limit leaves no room for alpha bits, and fromRgb makes the colour opaque,
        // matching what toLayoutValue stores.
        if (!value.isInteger() || value.integer < 0 || value.integer > 0xFFFFFF)
            return false;
        out = QVariant(QColor::fromRgb(QRgb(value.integer)));
        return true;
    default:
        return false;
    }
}
