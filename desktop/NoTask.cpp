#include "desktop/NoTask.h"

#include "framework/forms/Application.h"
#include "platform/desktop/WinUser.h"

#include <QWidget>

TNoTask::TNoTask(TComponent *owner) : QObject(nullptr), TComponent(owner) {}

TNoTask::~TNoTask() = default;

void TNoTask::SetHideForm(bool value)
{
    m_hideForm = value;
    ApplyHideForm();
}

void TNoTask::Loaded()
{
    TComponent::Loaded();
    ApplyHideForm();
}

void TNoTask::ApplyHideForm()
{
    if (!Application)
        return;
    // Only our own windows: a running copy's window of the same title is
    // none of our business.
    const QByteArray title = Application->Title().toUtf8();
    const HWND window = findOwnWindow(title.constData());
    if (!window)
        return;

    // Our windows are Qt's, so Qt is told rather than bypassed; otherwise its
    // idea of what is shown goes stale and a later show does nothing.
    QWidget *handle = Application->Handle();
    if (handle && handle->internalWinId() == WId(window)) {
        // The application window is mapped when the loop starts, unless it
        // is to stay hidden; while the loop runs this shows or hides it.
        Application->setHandleVisible(!m_hideForm);
        return;
    }
    if (QWidget *widget = QWidget::find(WId(window)); widget && widget->isWindow()) {
        if (m_hideForm) {
            widget->hide();
        } else {
            widget->showNormal();
            widget->activateWindow();
        }
        return;
    }
    ShowWindow(window, m_hideForm ? SW_HIDE : SW_RESTORE);
}
