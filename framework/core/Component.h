#pragma once

#include "framework/core/Persistent.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class TEventBase;

enum TComponentStateFlag : unsigned {
    csLoading = 0x1,    // set from creation by the layout reader until Loaded
    csReading = 0x2,    // its properties are being read
    csWriting = 0x4,    // it is being written
    csDestroying = 0x8, // it is being destroyed
};

enum class TOperation { opInsert, opRemove };

// Ownership, names, loading state and event properties. An owner destroys the
// components it owns when it is destroyed, newest first. Mixed into a QObject
// or widget class; see TPersistent.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent *owner);
    ~TComponent() override;

    TComponent *Owner() const { return m_owner; }
    const QString &Name() const { return m_name; }
    // A valid identifier, unique among the owner's components, or empty.
    virtual void SetName(const QString &name);

    int ComponentCount() const { return int(m_components.size()); }
    TComponent *Components(int index) const { return m_components.at(index); }
    // Case-insensitive, as names in layouts are.
    TComponent *FindComponent(const QString &name) const;

    unsigned ComponentState() const { return m_state; }
    bool isLoading() const { return m_state & csLoading; }
    bool isDestroying() const { return m_state & csDestroying; }

    // Called once the whole layout that created this component is read.
    virtual void Loaded();
    // Marks this component and everything it owns as being destroyed.
    void Destroying();
    void DestroyComponents();
    virtual void Notification(TComponent *component, TOperation operation);

    void InsertComponent(TComponent *component);
    void RemoveComponent(TComponent *component);

    // Layout structure: a control has a parent component (its container);
    // a component lists the children it writes into a layout, in order.
    virtual bool HasParent() const { return false; }
    virtual TComponent *GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent *) {}
    virtual void GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root);

    // Event properties by name (case-insensitive), in declaration order.
    TEventBase *findEvent(const QByteArray &name) const;
    const std::vector<std::pair<QByteArray, TEventBase *>> &events() const { return m_events; }

    void setComponentState(unsigned flags, bool on);

protected:
    void registerEvent(const char *name, TEventBase *event);

private:
    TComponent *m_owner = nullptr;
    QString m_name;
    QList<TComponent *> m_components;
    unsigned m_state = 0;
    std::vector<std::pair<QByteArray, TEventBase *>> m_events;
};

bool isValidIdent(const QString &name);

// The TComponent side of a QObject, or null.
TComponent *asComponent(QObject *object);
