/*
 * Keeps a tree of menu items and turns it into a QMenu when one is wanted. A popup menu holds a
 * top item of its own, so its entries and those of a submenu go through the same Add, Remove and
 * GetChildren. Each QMenu is built afresh from the tree, so later caption or tree changes show
 * only in the next one built, while a chosen action calls back into its item's Click.
 */
#include "framework/controls/Menus.h"
#include "framework/core/Exceptions.h"

#include <QAction>
#include <QMenu>

TMenuItem::TMenuItem(TComponent *owner) : TComponent(owner)
{
    registerEvent("OnClick", &OnClick);
}

TMenuItem::~TMenuItem()
{
    // Items are only detached here, not deleted; clearing their parent keeps them from reaching
    // back into a destroyed item.
    for (TMenuItem *item : std::as_const(m_items))
        item->m_parent = nullptr;
    m_items.clear();
    if (m_parent)
        m_parent->m_items.removeOne(this);
}

void TMenuItem::SetCaption(const QString &caption)
{
    if (caption != m_caption)
        m_caption = caption;
}

void TMenuItem::Add(TMenuItem *item)
{
    if (!item || item == this)
        return;
    // Walks up from this item: if A holds B, B.Add(A) visits B, then A, and stops before a cycle
    // forms.
    for (TMenuItem *p = this; p; p = p->m_parent)
        if (p == item)
            return; // an item cannot hold itself
    if (item->m_parent)
        item->m_parent->Remove(item);
    item->m_parent = this;
    m_items.append(item);
}

void TMenuItem::Remove(TMenuItem *item)
{
    if (item && item->m_parent == this) {
        m_items.removeOne(item);
        item->m_parent = nullptr;
    }
}

void TMenuItem::Click()
{
    OnClick(this);
}

TComponent *TMenuItem::GetParentComponent() const
{
    if (!m_parent)
        return nullptr;
    // The top item stays out of sight: its items name the menu as their parent, which
    // SetParentComponent accepts in turn.
    if (m_parent->m_menu)
        return m_parent->m_menu;
    return m_parent;
}

void TMenuItem::SetParentComponent(TComponent *parent)
{
    if (auto *menu = dynamic_cast<TPopupMenu *>(parent))
        menu->Items()->Add(this);
    else if (auto *item = dynamic_cast<TMenuItem *>(parent))
        item->Add(this);
}

void TMenuItem::GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root)
{
    const QList<TMenuItem *> items = m_items;
    for (TMenuItem *item : items)
        if (item->Owner() == root)
            proc(item);
}

// ---------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent *owner) : TComponent(owner), m_items(new TMenuItem(this))
{
    m_items->m_menu = this;
}

TPopupMenu::~TPopupMenu()
{
    delete m_open.data();
}

namespace {

void addItems(QMenu *menu, const TMenuItem *parent)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem *item = parent->Items(i);
        if (item->isSeparator()) {
            menu->addSeparator();
            continue;
        }
        if (item->Count() > 0) {
            QMenu *sub = menu->addMenu(item->Caption());
            addItems(sub, item);
            continue;
        }
        QAction *action = menu->addAction(item->Caption());
        // With item as the context object, Qt drops the connection if the item is destroyed before
        // the menu.
        QObject::connect(action, &QAction::triggered, item,
                         [item] { guarded(item, [item] { item->Click(); }); });
    }
}

} // namespace

QMenu *TPopupMenu::createMenu() const
{
    auto *menu = new QMenu;
    addItems(menu, m_items);
    return menu;
}

void TPopupMenu::Popup(int x, int y)
{
    delete m_open.data();
    auto *menu = new QMenu;
    // Closing deletes the QMenu, which nulls m_open.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addItems(menu, m_items);
    m_open = menu;

    menu->popup(QPoint(x, y));
}

void TPopupMenu::GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root)
{
    m_items->GetChildren(proc, root);
}
