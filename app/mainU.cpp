#include "app/mainU.h"
#include "app/aboutu.h"

TfrmMain *frmMain = nullptr;
bool Unloading = false;

TfrmMain::TfrmMain(TComponent *owner) : TForm(owner) {}

void TfrmMain::btn1Click(QObject *)
{
    SndBitBtn1->SetFocus();
}

void TfrmMain::FormCreate(QObject *)
{
    Unloading = false;
    TaskIcon->SetActive(true);
}

void TfrmMain::FormClose(QObject *, TCloseAction &Action)
{
    if (Unloading) {
        Action = caFree;
    } else {
        Action = caNone;
        Hide();
    }
}

void TfrmMain::SpeedButton1Click(QObject *)
{
    frmAbout->ShowModal();
}

void TfrmMain::SpeedButton2Click(QObject *)
{
    Hide();
}

void TfrmMain::TaskIconDblClick(QObject *)
{
    Show();
}

void TfrmMain::TaskIconRightClick(QObject *, TMouseButton, TShiftState, int X, int Y)
{
    PopupMenu->Popup(X, Y);
}

void TfrmMain::ShowVoxaline1Click(QObject *)
{
    Show();
}

void TfrmMain::UnloadVoxaline1Click(QObject *)
{
    Unloading = true;
    Close();
}
