/*
 * Closing hides the window, so frmAbout stays valid for reopening.
 */
#include "app/aboutu.h"

TfrmAbout *frmAbout = nullptr;

TfrmAbout::TfrmAbout(TComponent *owner) : TForm(owner) {}

void TfrmAbout::FormClose(QObject *, TCloseAction &Action)
{
    Action = caHide;
}
