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
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
public:
    explicit TMenuItem(TComponent *owner = nullptr);
    ~TMenuItem() override;
    QObject *object() override { return this; }

    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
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
    bool m_checked = false;
    bool m_enabled = true;
    bool m_visible = true;
    TMenuItem *m_parent = nullptr;
    QList<TMenuItem *> m_items;
    TPopupMenu *m_menu = nullptr; // set on a menu's own top item
};

// A menu that opens at a point on the screen. Choosing one of its items runs
// that item's OnClick as the menu closes.
class TPopupMenu : public QObject, public TComponent {
    Q_OBJECT
    Q_PROPERTY(TPopupAlignment Alignment READ Alignment WRITE SetAlignment)
public:
    // Which of the menu's corners lies at the point: its top-left, top-right
    // or the middle of its top edge.
    enum TPopupAlignment { paLeft, paRight, paCenter };
    Q_ENUM(TPopupAlignment)

    explicit TPopupMenu(TComponent *owner = nullptr);
    ~TPopupMenu() override;
    QObject *object() override { return this; }

    TPopupAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TPopupAlignment alignment);
    // The menu's own top item, whose items are the menu's.
    TMenuItem *Items() const { return m_items; }

    // Opens the menu at (x, y) in screen coordinates and returns at once.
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
    TPopupAlignment m_alignment = paLeft;
    QPointer<QMenu> m_open;
};

using TPopupAlignment = TPopupMenu::TPopupAlignment;
inline constexpr TPopupAlignment paLeft = TPopupMenu::paLeft;
inline constexpr TPopupAlignment paRight = TPopupMenu::paRight;
inline constexpr TPopupAlignment paCenter = TPopupMenu::paCenter;
