/*
 * Maintains the tree of owners and owned components, with names, state flags and a table of event
 * properties. Each link is held on both sides, in the owner's list and in the component's m_owner,
 * so insertion, removal and destruction have to update both. Destruction first marks the whole
 * subtree, then deletes the owned components, and last leaves the owner.
 */
#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "framework/core/Exceptions.h"

#include <QObject>

TComponent::TComponent(TComponent *owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // The QObject or widget part is still alive here (it is destroyed after
    // this mixin), so owned widgets can still leave their containers.
    Destroying();
    DestroyComponents();
    if (m_owner)
        m_owner->RemoveComponent(this);
}

void TComponent::SetName(const QString &name)
{
    if (name == m_name)
        return;
    if (!name.isEmpty() && !isValidIdent(name))
        throw EComponentError(formatMessage(Msg::InvalidName, {name}));
    // Both checks come before any change, so a rejected name leaves the old one in place. The
    // search ignores case, so renaming "Edit1" to "edit1" finds the component itself, which is
    // allowed.
    if (m_owner && !name.isEmpty()) {
        TComponent *other = m_owner->FindComponent(name);
        if (other && other != this)
            throw EComponentError(formatMessage(Msg::DuplicateName, {name}));
    }
    m_name = name;
    if (QObject *o = object())
        o->setObjectName(name);
}

TComponent *TComponent::FindComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent *c : m_components)
        if (c->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::Loaded()
{
    setComponentState(csLoading, false);
}

void TComponent::Destroying()
{
    if (m_state & csDestroying)
        return;
    m_state |= csDestroying;
    for (TComponent *c : std::as_const(m_components))
        c->Destroying();
}

void TComponent::DestroyComponents()
{
    // Deleting one component may delete others (a container's widgets), so
    // the list is read afresh each time.
    while (!m_components.isEmpty()) {
        TComponent *c = m_components.takeLast();
        // Already off the list, so with no owner set its destructor does not call back into
        // RemoveComponent().
        c->m_owner = nullptr;
        delete c;
    }
}

void TComponent::Notification(TComponent *component, TOperation operation)
{
    if (operation == TOperation::opRemove)
        for (const auto &[name, event] : m_events)
            if (event->receiver() && component && event->receiver() == component->object())
                event->clear();
}

void TComponent::InsertComponent(TComponent *component)
{
    // A component has one owner at a time. Inserting it again into the same owner moves it to the
    // end of the list.
    if (component->m_owner)
        component->m_owner->RemoveComponent(component);
    m_components.append(component);
    component->m_owner = this;
}

void TComponent::RemoveComponent(TComponent *component)
{
    m_components.removeOne(component);
    if (component->m_owner == this)
        component->m_owner = nullptr;
}

void TComponent::GetChildren(const std::function<void(TComponent *)> &, TComponent *) {}

TEventBase *TComponent::findEvent(const QByteArray &name) const
{
    for (const auto &[n, e] : m_events)
        if (qstricmp(n.constData(), name.constData()) == 0)
            return e;
    return nullptr;
}

void TComponent::setComponentState(unsigned flags, bool on)
{
    if (on)
        m_state |= flags;
    else
        m_state &= ~flags;
}

void TComponent::registerEvent(const char *name, TEventBase *event)
{
    m_events.emplace_back(QByteArray(name), event);
}

bool isValidIdent(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // Only ASCII letters, digits and "_" count: "_1a" is valid, "1a" is not.
        const bool alpha = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!(alpha || (i > 0 && digit)))
            return false;
    }
    return true;
}

TComponent *asComponent(QObject *object)
{
    // TComponent is no QObject, so only a run-time cast can cross from one base to the other.
    return dynamic_cast<TComponent *>(object);
}
