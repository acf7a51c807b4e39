#pragma once

#include "framework/core/Component.h"
#include "framework/core/Events.h"

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class TPopupMenu;

// One command of a menu. Its caption marks a mnemonic with "&"; the caption
// "-" makes it a separator line. Items with items of their own open a
// submenu. In a layout the items are the menu's (or their item's) children.
class TMenuItem : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TMenuItem(TComponent *owner = nullptr);
    ~TMenuItem() override;
    QObject *object() override { return this; }

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool isSeparator() const { return m_caption == QLatin1String("-"); }

    int Count() const { return int(m_items.size()); }
    TMenuItem *Items(int index) const { return m_items.at(index); }
    // Appends item (taking it from the item it was on).
    void Add(TMenuItem *item);
    void Remove(TMenuItem *item);
    TMenuItem *Parent() const { return m_parent; }

    // Runs OnClick with the item as sender.
    virtual void Click();
    TNotifyEvent OnClick;

    bool HasParent() const override { return true; }
    TComponent *GetParentComponent() const override;
    // A menu or another item.
    void SetParentComponent(TComponent *parent) override;
    void GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root) override;

private:
    friend class TPopupMenu;

    QString m_caption;
    TMenuItem *m_parent = nullptr;
    QList<TMenuItem *> m_items;
    TPopupMenu *m_menu = nullptr; // set on a menu's own top item
};

// A menu that opens at a point on the screen. Choosing one of its items runs
// that item's OnClick as the menu closes.
class TPopupMenu : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TPopupMenu(TComponent *owner = nullptr);
    ~TPopupMenu() override;
    QObject *object() override { return this; }

    // The menu's own top item, whose items are the menu's.
    TMenuItem *Items() const { return m_items; }

    // Opens the menu with its top-left corner at (x, y) in screen coordinates
    // and returns at once.
    // A menu still open from before closes first.
    void Popup(int x, int y);
    // The menu on the screen, while it is open.
    QMenu *menu() const { return m_open.data(); }
    // A new menu with the items as they are now, whose commands run the
    // items' OnClick; for others to show (the caller owns it).
    QMenu *createMenu() const;

    void GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root) override;

private:
    TMenuItem *m_items;
    QPointer<QMenu> m_open;
};
