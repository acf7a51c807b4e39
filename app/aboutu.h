#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/Panel.h"
#include "framework/controls/StdCtrls.h"
#include "framework/forms/Form.h"

// The About window: the version line and how to dial. Closing it only hides
// it; the same window serves every opening.
class TfrmAbout : public TForm {
    Q_OBJECT
    Q_PROPERTY(TPanel *Panel1 MEMBER Panel1)
    Q_PROPERTY(TMemo *Memo1 MEMBER Memo1)
    Q_PROPERTY(TBitBtn *BitBtn1 MEMBER BitBtn1)
public:
    explicit TfrmAbout(TComponent *owner);

    TPanel *Panel1 = nullptr;
    TMemo *Memo1 = nullptr;
    TBitBtn *BitBtn1 = nullptr;

    Q_INVOKABLE void FormClose(QObject *Sender, TCloseAction &Action);
};

extern TfrmAbout *frmAbout;
