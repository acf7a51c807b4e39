/*
 * Rebuilds a component tree from a binary layout by walking its records once, front to back. Each
 * record gives a class name, a component name, properties up to an empty path, and child records
 * up to an empty class name. Published properties are set through Qt's meta-object system, events
 * are bound to handlers on the root, and remaining names are offered to the object's
 * DefineProperties, which calls back into the reader. Because the stream is read strictly in
 * order, each step must consume exactly its own part. Errors leave as exceptions, after the
 * reading state has been cleared.
 */
#include "framework/layout/Reader.h"
#include "framework/core/ClassRegistry.h"
#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "framework/core/Exceptions.h"
#include "framework/core/MemoryStream.h"
#include "framework/layout/LayoutProperties.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QVariant>

namespace {

[[noreturn]] void failValue()
{
    throw EReadError(QString::fromLatin1(Msg::InvalidPropertyValue));
}

} // namespace

TReader::TReader(TStream *stream) : m_in(stream) {}

TReader::~TReader() = default;

void TReader::ReadRootComponent(TComponent *root)
{
    m_root = root;
    m_created.clear();
    m_in.readSignature();
    const QByteArray className = m_in.readClassName();
    // The root already exists, so the stored class name is only compared, ignoring case. A
    // mismatch throws before the root has been changed.
    if (qstricmp(className.constData(), root->object()->metaObject()->className()) != 0)
        throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
    const QByteArray name = m_in.readComponentName();

    root->setComponentState(csLoading | csReading, true);
    // The root is entered before the try block because endReading reaches components only through
    // this list.
    m_created.append(root->object());
    try {
        root->SetName(QString::fromLatin1(name));
        readProperties(root);
        readChildren(root, 1);
    } catch (...) {
        // A failure inside nested children skips their own clearing of csReading, so it is done
        // here for everything created so far. Loaded is not called on this path.
        endReading();
        throw;
    }
    endReading();

    // Only now is every component there, so Loaded may look at its siblings.
    const QList<QPointer<QObject>> created = m_created;
    // Loaded runs component code, so the loop works on a local copy that changes to the member
    // cannot disturb.
    m_created.clear();
    // A Loaded call may delete a component later in the list; its QPointer is then null and it is
    // skipped.
    for (const QPointer<QObject> &object : created)
        if (TComponent *component = object ? asComponent(object.data()) : nullptr)
            component->Loaded();
}

void TReader::endReading()
{
    for (const QPointer<QObject> &object : std::as_const(m_created))
        if (TComponent *component = object ? asComponent(object.data()) : nullptr)
            component->setComponentState(csReading, false);
}

// Each level consumes its own end marker, an empty class name, so on return the stream stands at
// the parent's next sibling.
void TReader::readChildren(TComponent *parent, int depth)
{
    while (true) {
        const QByteArray className = m_in.readShortString();
        if (className.isEmpty())
            return;
        // Checked before the class lookup. The depth limit bounds the recursion however deeply the
        // stream nests its records; the root's direct children have depth 1.
        if (!isLayoutIdent(className) || depth > LayoutMaxDepth)
            throw EReadError(QString::fromLatin1(Msg::InvalidLayout));
        const QByteArray name = m_in.readComponentName();
        const TComponentClass &cls = getComponentClass(className);

        TComponent *component = cls.create(m_root);
        // Set before the parent, name and properties, so that the code these calls run can tell
        // that loading is under way.
        component->setComponentState(csLoading | csReading, true);
        m_created.append(component->object());
        component->SetParentComponent(parent);
        component->SetName(QString::fromLatin1(name));
        setReference(component);
        // A component's own properties come before its children in the stream, so this order
        // cannot be swapped.
        readProperties(component);
        readChildren(component, depth + 1);
        // Cleared once the whole subtree is in; csLoading is not touched here.
        component->setComponentState(csReading, false);
    }
}

void TReader::setReference(TComponent *component)
{
    // A form publishes a reference to each component of its layout as an
    // object property of the component's name.
    if (component->Name().isEmpty())
        return;
    QObject *rootObject = m_root->object();
    // Searched among all properties, so the reference need not be published. Having none is no
    // error: the component simply gets no reference.
    const QMetaProperty prop =
        findNamedProperty(rootObject->metaObject(), component->Name().toLatin1());
    if (!prop.isValid() || !isObjectProperty(prop) || !prop.isWritable())
        return;
    if (!prop.write(rootObject, QVariant::fromValue(component->object())))
        failValue(); // the reference's class does not fit the component
}

void TReader::readProperties(TComponent *component)
{
    while (true) {
        const QByteArray path = m_in.readPropertyName();
        if (path.isEmpty())
            return;
        readProperty(component, path);
    }
}

// Skips the value before throwing, so the stream stands after the offending entry. Nothing of the
// value, not even its type, may have been read before the call.
void TReader::failUnknown(const QByteArray &path)
{
    m_in.skipValue(m_in.readValueType());
    throw EReadError(formatMessage(Msg::UnknownProperty, {QString::fromLatin1(path)}));
}

void TReader::readProperty(TComponent *component, const QByteArray &path)
{
    const QList<QByteArray> segments = path.split('.');
    const QByteArray &last = segments.last();
    // Events are looked for first, and only for a path of one segment, so an event takes
    // precedence over a published property of the same name.
    if (segments.size() == 1 && component->findEvent(last)) {
        readEvent(component, last);
        return;
    }

    // Each step reads an object property to reach the object that holds the
    // last one; the object properties themselves are never written.
    QObject *object = component->object();
    // For Font.Size the loop runs once and moves object to the font, leaving Size as the last
    // segment. A path of one segment stays on the component itself.
    for (qsizetype i = 0; i + 1 < segments.size(); ++i) {
        object = ownedObjectValue(findPublishedProperty(object->metaObject(), segments[i]), object);
        if (!object)
            failUnknown(path);
    }

    const QMetaProperty prop = findPublishedProperty(object->metaObject(), last);
    // A read-only property that holds no object is not taken here and falls through to
    // DefineProperties below.
    if (prop.isValid() && (prop.isWritable() || isObjectProperty(prop))) {
        const LayoutValueType type = m_in.readValueType();
        if (isObjectProperty(prop)) {
            m_in.skipValue(type);
            failValue();
        }
        QVariant v;
        // The value is read in full before it is judged, so a value of the wrong kind is still
        // consumed.
        if (!fromLayoutValue(prop, m_in.readValue(type), v) || !prop.write(object, v))
            failValue();
        return;
    }

    TPersistent *persistent = asPersistent(object);
    if (!persistent)
        failUnknown(path);
    // Points into segments, which lives only as long as this call, so it is reset on both the
    // normal and the failing way out.
    m_wanted = &last;
    m_claimed = false;
    try {
        persistent->DefineProperties(this);
    } catch (...) {
        m_wanted = nullptr;
        throw;
    }
    m_wanted = nullptr;
    // Unclaimed means that no callback has read anything, which is what failUnknown needs to skip
    // the value.
    if (!m_claimed)
        failUnknown(path);
}

void TReader::readEvent(TComponent *component, const QByteArray &name)
{
    const LayoutValueType type = m_in.readValueType();
    if (type != LayoutValueType::Ident) {
        m_in.skipValue(type);
        failValue();
    }
    const QByteArray handler = m_in.readValue(type).bytes;
    // The handler is looked up on the root, not on the component that has the event. The event
    // itself exists, as readProperty found it before calling.
    if (!component->findEvent(name)->bind(m_root->object(), handler))
        throw EReadError(formatMessage(Msg::MethodNotFound, {QString::fromLatin1(handler)}));
}

void TReader::DefineBinaryProperty(const QByteArray &name, const TStreamProc &readData,
                                   const TStreamProc &, bool)
{
    // DefineProperties may offer several names, and those not wanted must return without reading.
    // Once one has claimed the value, a second match would read into the next entry.
    if (!m_wanted || m_claimed || qstricmp(name.constData(), m_wanted->constData()) != 0)
        return;
    m_claimed = true;
    const LayoutValueType type = m_in.readValueType();
    if (type != LayoutValueType::Binary) {
        m_in.skipValue(type);
        failValue();
    }
    const uint32_t count = m_in.readCount();
    // The count comes from the stream, so it is held against the bytes left before it sizes the
    // buffer.
    if (count > m_in.remaining())
        throw EReadError(QString::fromLatin1(Msg::ReadError)); // before any allocation
    TMemoryStream data;
    data.SetSize(count);
    m_in.readBytes(data.Memory(), count);
    data.SetPosition(0);
    // By now the bytes have been taken from the layout, so it stays in step even without a
    // readData, or if readData leaves some of them unread.
    if (readData)
        readData(&data);
}

void readLayout(TComponent *root, const QByteArray &layout)
{
    TMemoryStream stream;
    stream.WriteBuffer(layout.constData(), layout.size());
    // Writing leaves the position at the end, so it is set back for the reader to start at the
    // signature.
    stream.SetPosition(0);
    TReader reader(&stream);
    reader.ReadRootComponent(root);
}

QString layoutResourcePath(const QString &name)
{
    return QStringLiteral(":/layouts/") + name;
}

// Only a resource that cannot be opened gives false; a malformed layout throws from readLayout.
bool readLayoutResource(TComponent *root, const QString &name)
{
    QFile file(layoutResourcePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    readLayout(root, file.readAll());
    return true;
}
