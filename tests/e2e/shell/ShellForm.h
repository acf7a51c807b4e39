#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/Panel.h"
#include "framework/controls/StdCtrls.h"
#include "framework/forms/Form.h"

// The one window of the shell probe: a banner panel with a label, and a
// panel with a read-only memo and a picture button.
class TShellForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(TMemo *Memo1 MEMBER Memo1)
public:
    using TForm::TForm;

    // Hides the application window as the taskbar-button hider does, and
    // reports the window ids.
    Q_INVOKABLE void FormCreate(QObject *sender);
    // By default a close only hides the window; with freeOnClose it closes
    // for good (and, as the main form, ends the program).
    Q_INVOKABLE void FormClose(QObject *sender, TCloseAction &action);

    TMemo *Memo1 = nullptr;
    static inline bool freeOnClose = false;
};
