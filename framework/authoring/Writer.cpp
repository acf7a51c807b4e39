/*
 * Walks a component tree and sends it to the encoder, one component at a time, depth first. For
 * each component, the properties are read through Qt's meta-object system, converted by
 * toLayoutValue and dropped when they equal those of a comparison component. Events and binary
 * data follow, and then the children, through recursion. The root, the path prefix and the cache
 * of comparison components are shared by the whole walk. Failures leave as exceptions, so a stream
 * may hold part of a layout when one is thrown.
 */
#include "framework/authoring/Writer.h"
#include "framework/authoring/PropertyValues.h"
#include "framework/core/ClassRegistry.h"
#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "framework/core/Exceptions.h"
#include "framework/core/MemoryStream.h"
#include "framework/core/Persistent.h"
#include "framework/layout/LayoutProperties.h"

#include <QMetaObject>
#include <QObject>
#include <QVariant>

namespace {

// Objects held by objects (Font, a font's parts, ...) nest no deeper than this.
constexpr int MaxObjectDepth = 16;

[[noreturn]] void failWrite()
{
    throw EWriteError(QString::fromLatin1(Msg::WriteError));
}

} // namespace

TWriter::TWriter(TStream *stream) : m_out(stream) {}

// The cache owns its components. Entries for classes without one hold null, which delete accepts.
TWriter::~TWriter()
{
    for (auto &[meta, component] : m_defaults)
        delete component;
}

void TWriter::WriteRootComponent(TComponent *root)
{
    // Must be set before the walk starts, because both the event test and GetChildren use it.
    m_root = root;
    m_out.writeSignature();
    writeComponent(root, 0);
}

QObject *TWriter::defaultsFor(const QMetaObject *meta)
{
    for (const auto &[m, component] : m_defaults)
        if (m == meta)
            return component ? component->object() : nullptr;
    TComponent *fresh = nullptr;
    // The search climbs from the object's own class to the first base class that can be created,
    // so the comparison component may be of a base class and lack some properties.
    for (const QMetaObject *m = meta; m && !fresh; m = m->superClass()) {
        const TComponentClass *cls = findComponentClass(m->className());
        if (cls && cls->create)
            fresh = cls->create(nullptr);
    }
    // A failed search is recorded too, as null, so that it is not repeated for the next component
    // of the class.
    m_defaults.emplace_back(meta, fresh);
    return fresh ? fresh->object() : nullptr;
}

void TWriter::writeComponent(TComponent *component, int depth)
{
    // The root is at depth 0, so a component at exactly LayoutMaxDepth is still written.
    if (depth > LayoutMaxDepth)
        failWrite();
    QObject *object = component->object();
    // The state covers the children as well, since they are written inside the try block. It is
    // cleared on both ways out, so an exception does not leave a component marked as writing.
    component->setComponentState(csWriting, true);
    try {
        m_out.writeShortString(object->metaObject()->className());
        m_out.writeShortString(component->Name().toLatin1());
        writeProperties(object, defaultsFor(object->metaObject()), {}, 0);
        writeEvents(component);
        writeBinaryProperties(object, {}, 0);
        // One zero byte follows the component's last value and another its last child. Both are
        // written even when there are no values or children.
        m_out.writeByte(0);
        component->GetChildren([&](TComponent *child) { writeComponent(child, depth + 1); },
                               m_root);
        m_out.writeByte(0);
    } catch (...) {
        component->setComponentState(csWriting, false);
        throw;
    }
    component->setComponentState(csWriting, false);
}

namespace {
// A class may declare a property again to change how it is stored; only the
// most derived declaration counts.
bool isShadowed(const QMetaObject *meta, int index)
{
    // indexOfProperty searches from the most derived class upwards, so for a redeclared name it
    // returns the last index, and the earlier ones differ from it.
    return meta->indexOfProperty(meta->property(index).name()) != index;
}
} // namespace

void TWriter::writeProperties(QObject *object, QObject *defaults, const QByteArray &prefix,
                              int depth)
{
    if (depth > MaxObjectDepth)
        failWrite();
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        // Properties that hold objects are left to the second loop, which writes their contents
        // under a dotted path.
        if (!isPublishedProperty(prop) || isObjectProperty(prop) || !prop.isReadable() ||
            !prop.isWritable() || !prop.isStored() || isShadowed(meta, i))
            continue;
        if (const TPersistent *p = asPersistent(object); p && !p->isPropertyStored(prop.name()))
            continue;
        LayoutValue value;
        if (!toLayoutValue(prop, prop.read(object), value))
            continue;
        // A value is left out only if its class declares a default and the comparison object has
        // an equal value under the same name. If that object lacks the property, or its value
        // cannot be stored, the value is written.
        if (defaults && declaresDefault(meta, prop)) {
            const QMetaProperty d = findPublishedProperty(defaults->metaObject(), prop.name());
            LayoutValue defaultValue;
            if (d.isValid() && toLayoutValue(d, d.read(defaults), defaultValue) &&
                defaultValue == value)
                continue;
        }
        m_out.writeShortString(prefix + prop.name());
        m_out.writeValue(value);
    }
    // A second pass, so that all of the object's own values come before those of its parts.
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (!isPublishedProperty(prop))
            continue;
        QObject *part = ownedObjectValue(prop, object);
        if (!part)
            continue;
        const TPersistent *owner = asPersistent(object);
        // With no default part, nothing inside the part is compared and every storable value is
        // written. This happens when there is no comparison object or when the owner wants the
        // part stored whole.
        QObject *defaultPart =
            defaults && !(owner && owner->storesPartWhole(prop.name()))
                ? ownedObjectValue(findPublishedProperty(defaults->metaObject(), prop.name()),
                                   defaults)
                : nullptr;
        // The prefix grows with each level: "Font" below the component itself gives "Font.", and
        // its Name is then written as "Font.Name".
        writeProperties(part, defaultPart, prefix + prop.name() + '.', depth + 1);
    }
}

void TWriter::writeEvents(TComponent *component)
{
    // Only bindings to the root's handlers can be named in a layout.
    for (const auto &[name, event] : component->events()) {
        if (event->receiver() && event->receiver() == m_root->object() &&
            !event->methodName().isEmpty()) {
            m_out.writeShortString(name);
            m_out.writeValue(LayoutValue::ident(event->methodName()));
        }
    }
}

void TWriter::writeBinaryProperties(QObject *object, const QByteArray &prefix, int depth)
{
    if (depth > MaxObjectDepth)
        failWrite();
    // DefineProperties calls back into DefineBinaryProperty, which takes no path, so the path is
    // passed through m_prefix. The old value is put back after the call.
    if (TPersistent *persistent = asPersistent(object)) {
        const QByteArray saved = m_prefix;
        m_prefix = prefix;
        persistent->DefineProperties(this);
        m_prefix = saved;
    }
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty prop = meta->property(i);
        if (!isPublishedProperty(prop))
            continue;
        if (QObject *part = ownedObjectValue(prop, object))
            writeBinaryProperties(part, prefix + prop.name() + '.', depth + 1);
    }
}

void TWriter::DefineBinaryProperty(const QByteArray &name, const TStreamProc &,
                                   const TStreamProc &writeData, bool hasData)
{
    if (!hasData)
        return;
    // The data is collected in memory first because writeBinary needs its size along with the
    // bytes. If hasData is set without a writeData function, an empty value is written.
    TMemoryStream data;
    if (writeData)
        writeData(&data);
    m_out.writeShortString(m_prefix + name);
    m_out.writeBinary(data.Memory(), data.Size());
}

QByteArray writeLayout(TComponent *root)
{
    // The stream is declared outside the block so that it outlives the writer, whose comparison
    // components are deleted at the end of the block, before the bytes are taken.
    TMemoryStream stream;
    {
        TWriter writer(&stream);
        writer.WriteRootComponent(root);
    }
    return stream.bytes();
}
