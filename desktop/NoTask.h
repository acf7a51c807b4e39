#pragma once

#include "framework/core/Component.h"

#include <QObject>

// Takes the program's button off the taskbar, or brings it back, by hiding
// or restoring the program's own top-level window that carries the
// application title: the application window.
class TNoTask : public QObject, public TComponent {
    Q_OBJECT
    Q_CLASSINFO("NoDefault", "HideForm")
    Q_PROPERTY(bool HideForm READ HideForm WRITE SetHideForm)
public:
    explicit TNoTask(TComponent *owner = nullptr);
    ~TNoTask() override;
    QObject *object() override { return this; }

    bool HideForm() const { return m_hideForm; }
    // Applies the value every time, equal or not, also while a layout is read.
    void SetHideForm(bool value);
    // Applies HideForm once more when the whole layout is in.
    void Loaded() override;

private:
    void ApplyHideForm();

    bool m_hideForm = false;
};
