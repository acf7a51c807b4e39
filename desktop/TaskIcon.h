#pragma once

#include "framework/controls/Control.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Mouse.h"
#include "framework/core/Events.h"
#include "framework/graphics/Icon.h"
#include "platform/desktop/ShellAPI.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>
#include <memory>

// An icon with a tool tip in the notification area of the taskbar. While
// active the shell shows it, and every change of Icon, ToolTip or TaskIconID
// reaches the shell at once; the shell's mouse notifications about it arrive
// as messages to this control's own window and become OnClick, OnDblClick
// and OnRightClick. The control itself draws nothing: a layout places it
// where no one sees it.
class TTaskIcon : public TWinControl {
    Q_OBJECT
    // Stored whatever they hold, so a layout says outright that the icon
    // starts out of the tray and under which identifier.
    Q_CLASSINFO("NoDefault", "Active ToolTip TaskIconID")
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
    Q_PROPERTY(TIcon *Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(QString ToolTip READ ToolTip WRITE SetToolTip)
    Q_PROPERTY(int TaskIconID READ TaskIconID WRITE SetTaskIconID)
public:
    static constexpr int MaxToolTip = 64;

    // Inactive, with an empty icon of its own; no window and no shell call yet.
    explicit TTaskIcon(TComponent *owner = nullptr);
    // Takes the icon out of the shell first, if it is there.
    ~TTaskIcon() override;

    // True exactly while the shell holds the icon. Writing true adds it,
    // false removes it; a refused request leaves the flag as it was.
    bool Active() const { return m_active; }
    void SetActive(bool value);
    // The control's own icon object, for as long as the control lives.
    TIcon *Icon() const { return m_icon.get(); }
    // Copies value into the own icon object (the caller keeps value).
    void SetIcon(TIcon *value);
    // At most MaxToolTip characters; longer values are cut.
    const QString &ToolTip() const { return m_toolTip; }
    void SetToolTip(const QString &value);
    // The identifier the shell knows the icon by. A change while active
    // moves the icon: it is removed under the old identifier and added
    // under the new one, so that its notifications keep arriving.
    int TaskIconID() const { return m_taskIconID; }
    void SetTaskIconID(int value);

    // Pictures of the icon drawn for other sizes (the 16, 22 or 24 pixels of
    // a tray), offered beside the icon's own, so that a tray finds its size
    // rather than scaling the icon by a fraction; and the name of the
    // installed theme icon that shows the same (empty: none), for trays that
    // look icons up by name.
    void SetTrayPictures(const QList<QImage> &pictures, const QString &themeName);

    // The menu that trays which draw menus themselves show for the icon
    // (a copy of menu's items, made now; null: none). Other trays report
    // the right click as OnRightClick only.
    void SetTrayMenu(TPopupMenu *menu);
    // Whether a tray shows the icon now: false while inactive, while the
    // icon waits for a tray, and after its tray went away.
    bool InTray() const;

    // Applies an Active true that was read with the layout.
    void Loaded() override;

    // A notification from the shell: wParam is the icon's identifier, lParam
    // the mouse message that happened over it.
    void TrayMessage(WPARAM wParam, LPARAM lParam);

    // OnClick is the control's own (TControl::OnClick).
    TNotifyEvent OnDblClick;
    // Always reports mbRight, no shift keys and the cursor on the screen.
    TMouseEvent OnRightClick;

private:
    void setShellActive(bool value);
    bool AddIcon();
    bool ModifyIcon();
    bool DeleteIcon();
    void fillRecord(NOTIFYICONDATAA &record);
    // The window named to the shell; the first call creates it.
    HWND trayWindow();

    NOTIFYICONDATAA m_data; // as the last add filled it
    bool m_active = false;
    bool m_activeRead = false; // Active as a layout gave it, until Loaded
    std::unique_ptr<TIcon> m_icon;
    QString m_toolTip;
    int m_taskIconID = 0;
    QIcon m_shellIcon; // the picture hIcon points at
    QList<QImage> m_trayPictures;
    QString m_themeName;
    std::unique_ptr<QMenu> m_trayMenu;
    HWND m_procWindow = 0;
};
