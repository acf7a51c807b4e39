/*
 * Reads a form with a tray icon, a TNoTask and a TJustOne32 from layout text, then checks what
 * loading leaves behind and that the icon's events reach the form's handlers by name. The text
 * passes through layoutFromText and layoutToBinary before readLayout fills the form. The second
 * test goes the other way: it writes fresh components out as text and searches that for their
 * values. Both the shell and the window system are fakes that log requests, so the assertions in
 * the first test read those logs.
 */
#include "desktop/NoTask.h"
#include "desktop/TaskIcon.h"
#include "framework/authoring/LayoutText.h"
#include "framework/authoring/Writer.h"
#include "framework/controls/Buttons.h"
#include "framework/forms/Application.h"
#include "framework/layout/Reader.h"
#include "platform/desktop/WinUser.h"
#include "platform/desktop/testing/FakeNotificationArea.h"
#include "platform/desktop/testing/FakeWindowSystem.h"
#include "tests/support/ScopedApplication.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A window with the handlers a layout binds the tray icon's events to.
class TTrayForm : public TWinControl {
    Q_OBJECT
public:
    using TWinControl::TWinControl;

    Q_INVOKABLE void TaskIconDblClick(QObject *Sender)
    {
        log << "dblclick " + Sender->objectName();
    }
    // The button and the shift state are logged as integers, so mbRight with no shift keys reads
    // "1 0".
    Q_INVOKABLE void TaskIconRightClick(QObject *Sender, TMouseButton Button, TShiftState Shift,
                                        int X, int Y)
    {
        log << QStringLiteral("rightclick %1 %2 %3 %4 %5")
                   .arg(Sender->objectName())
                   .arg(int(Button))
                   .arg(int(Shift))
                   .arg(X)
                   .arg(Y);
    }

    QStringList log;
};

// The panel is 51 high and the icon starts at Top 64, so the two cannot overlap. Active = false is
// what lets the test expect an empty shell log after loading.
const char *const Layout = R"(
TTrayForm Form {
    TWinControl Panel3 {
        Width = 145
        Height = 51

        TTaskIcon TaskIcon {
            Left = 81
            Top = 64
            Width = 46
            Height = 21
            Active = false
            Icon.Data = file("icon/icon.ico")
            ToolTip = "Voxaline"
            TaskIconID = 0
            OnDblClick = TaskIconDblClick
            OnRightClick = TaskIconRightClick
        }
    }
    TNoTask NoTask {
        HideForm = true
    }
    TJustOne32 JustOne321 {
    }
}
)";

} // namespace

TEST(DesktopLayout, TheKeypadWindowsComponentsLoadAndWork)
{
    // The fakes are declared first so that they are destroyed last, after the form and the
    // application.
    FakeNotificationArea shell;
    FakeWindowSystem desktop;
    TApplication app("/usr/bin/voxaline");
    app.SetTitle("Voxaline");
    const ScopedApplication scoped(&app);
    // TNoTask finds its window by the application's title, so the entry needs that title and the
    // real window id.
    desktop.add({.id = HWND(app.Handle()->winId()), .title = "Voxaline", .own = true});

    TTrayForm form;
    readLayout(&form, layoutToBinary(layoutFromText(Layout, "test.layout", VOX_ASSETS_DIR)));

    // Hidden once as HideForm is read and once more when all is loaded.
    EXPECT_EQ(std::count(desktop.calls.begin(), desktop.calls.end(), "findOwnWindow(Voxaline)"), 2);
    EXPECT_FALSE(app.handleVisible());
    EXPECT_TRUE(shell.calls.empty());

    auto *icon = qobject_cast<TTaskIcon *>(form.FindComponent("TaskIcon")->object());
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->Icon()->Empty());
    EXPECT_EQ(icon->ToolTip(), "Voxaline");
    // It lies below its panel, where no one sees it.
    EXPECT_FALSE(icon->parentWidget()->rect().intersects(icon->geometry()));

    icon->SetActive(true);
    ASSERT_EQ(shell.calls.size(), 1u);
    const HWND window = shell.calls[0].data.hWnd;
    desktop.cursor = POINT{300, 200};
    PostMessageA(window, WM_USER, 0, WM_LBUTTONDBLCLK);
    PostMessageA(window, WM_USER, 0, WM_RBUTTONUP);
    // The handlers run from the event loop, so the log is complete only after this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.log, QStringList({"dblclick TaskIcon", "rightclick TaskIcon 1 0 300 200"}));
}

TEST(DesktopLayout, NewTrayIconAndHiderStoreEveryValueOfTheirOwn)
{
    TTrayForm form;
    form.SetName("Form");
    auto *icon = new TTaskIcon(&form);
    icon->SetName("TaskIcon");
    icon->SetParentComponent(&form);
    TNoTask hider;
    hider.SetName("NoTask");

    // None of these declares a default, so a new component's values are kept.
    std::string text;
    // The hider has no parent here, so it is written as a root of its own; the icon is reached
    // through the form.
    for (TComponent *root : std::initializer_list<TComponent *>{&form, &hider})
        text += layoutToText(layoutFromBinary(writeLayout(root))).toStdString();
    for (const char *value :
         {"Active = false\n", "ToolTip = \"\"\n", "TaskIconID = 0\n", "HideForm = false\n"})
        EXPECT_NE(text.find(value), std::string::npos) << value << "in\n" << text;
}

#include "DesktopLayoutTest.moc"
