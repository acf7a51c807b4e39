#pragma once

#include "app/KeypadDialler.h"
#include "desktop/Just1_32.h"
#include "desktop/NoTask.h"
#include "desktop/TaskIcon.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Mouse.h"
#include "framework/controls/Panel.h"
#include "framework/controls/StdCtrls.h"
#include "framework/forms/Form.h"
#include "sound/Sndbtn.h"
#include "sound/ToneSettings.h"

// The keypad window: a banner, the About and Hide keys, the twelve keypad
// keys and, outside the visible area, their twelve twins that take the typed
// digits. It lives in the tray: closing it only hides it.
class TfrmMain : public TForm {
    Q_OBJECT
    Q_PROPERTY(TPanel *Panel1 MEMBER Panel1)
    Q_PROPERTY(TSndBitBtn *SndBitBtn13 MEMBER SndBitBtn13)
    Q_PROPERTY(TSndBitBtn *SndBitBtn14 MEMBER SndBitBtn14)
    Q_PROPERTY(TPanel *Panel2 MEMBER Panel2)
    Q_PROPERTY(TSndBitBtn *btn1 MEMBER btn1)
    Q_PROPERTY(TSndBitBtn *bnt2 MEMBER bnt2)
    Q_PROPERTY(TSndBitBtn *btn3 MEMBER btn3)
    Q_PROPERTY(TSndBitBtn *btn4 MEMBER btn4)
    Q_PROPERTY(TSndBitBtn *btn5 MEMBER btn5)
    Q_PROPERTY(TSndBitBtn *btn6 MEMBER btn6)
    Q_PROPERTY(TSndBitBtn *btn9 MEMBER btn9)
    Q_PROPERTY(TSndBitBtn *btn8 MEMBER btn8)
    Q_PROPERTY(TSndBitBtn *btn7 MEMBER btn7)
    Q_PROPERTY(TSndBitBtn *btnhash MEMBER btnhash)
    Q_PROPERTY(TSndBitBtn *btn0 MEMBER btn0)
    Q_PROPERTY(TSndBitBtn *btnastrisk MEMBER btnastrisk)
    Q_PROPERTY(TSndBitBtn *SndBitBtn1 MEMBER SndBitBtn1)
    Q_PROPERTY(TSndBitBtn *SndBitBtn2 MEMBER SndBitBtn2)
    Q_PROPERTY(TSndBitBtn *SndBitBtn3 MEMBER SndBitBtn3)
    Q_PROPERTY(TSndBitBtn *SndBitBtn4 MEMBER SndBitBtn4)
    Q_PROPERTY(TSndBitBtn *SndBitBtn5 MEMBER SndBitBtn5)
    Q_PROPERTY(TSndBitBtn *SndBitBtn6 MEMBER SndBitBtn6)
    Q_PROPERTY(TSndBitBtn *SndBitBtn7 MEMBER SndBitBtn7)
    Q_PROPERTY(TSndBitBtn *SndBitBtn8 MEMBER SndBitBtn8)
    Q_PROPERTY(TSndBitBtn *SndBitBtn9 MEMBER SndBitBtn9)
    Q_PROPERTY(TSndBitBtn *SndBitBtn10 MEMBER SndBitBtn10)
    Q_PROPERTY(TSndBitBtn *SndBitBtn11 MEMBER SndBitBtn11)
    Q_PROPERTY(TSndBitBtn *SndBitBtn12 MEMBER SndBitBtn12)
    Q_PROPERTY(TPanel *Panel3 MEMBER Panel3)
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)
    Q_PROPERTY(TLabel *Label2 MEMBER Label2)
    Q_PROPERTY(TTaskIcon *TaskIcon MEMBER TaskIcon)
    Q_PROPERTY(TPopupMenu *PopupMenu MEMBER PopupMenu)
    Q_PROPERTY(TMenuItem *ShowVoxaline1 MEMBER ShowVoxaline1)
    Q_PROPERTY(TMenuItem *N1 MEMBER N1)
    Q_PROPERTY(TMenuItem *UnloadVoxaline1 MEMBER UnloadVoxaline1)
    Q_PROPERTY(TNoTask *NoTask MEMBER NoTask)
    Q_PROPERTY(TJustOne32 *JustOne321 MEMBER JustOne321)
public:
    explicit TfrmMain(TComponent *owner);

    TPanel *Panel1 = nullptr;
    TSndBitBtn *SndBitBtn13 = nullptr;
    TSndBitBtn *SndBitBtn14 = nullptr;
    TPanel *Panel2 = nullptr;
    TSndBitBtn *btn1 = nullptr;
    TSndBitBtn *bnt2 = nullptr;
    TSndBitBtn *btn3 = nullptr;
    TSndBitBtn *btn4 = nullptr;
    TSndBitBtn *btn5 = nullptr;
    TSndBitBtn *btn6 = nullptr;
    TSndBitBtn *btn9 = nullptr;
    TSndBitBtn *btn8 = nullptr;
    TSndBitBtn *btn7 = nullptr;
    TSndBitBtn *btnhash = nullptr;
    TSndBitBtn *btn0 = nullptr;
    TSndBitBtn *btnastrisk = nullptr;
    TSndBitBtn *SndBitBtn1 = nullptr;
    TSndBitBtn *SndBitBtn2 = nullptr;
    TSndBitBtn *SndBitBtn3 = nullptr;
    TSndBitBtn *SndBitBtn4 = nullptr;
    TSndBitBtn *SndBitBtn5 = nullptr;
    TSndBitBtn *SndBitBtn6 = nullptr;
    TSndBitBtn *SndBitBtn7 = nullptr;
    TSndBitBtn *SndBitBtn8 = nullptr;
    TSndBitBtn *SndBitBtn9 = nullptr;
    TSndBitBtn *SndBitBtn10 = nullptr;
    TSndBitBtn *SndBitBtn11 = nullptr;
    TSndBitBtn *SndBitBtn12 = nullptr;
    TPanel *Panel3 = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TTaskIcon *TaskIcon = nullptr;
    TPopupMenu *PopupMenu = nullptr;
    TMenuItem *ShowVoxaline1 = nullptr;
    TMenuItem *N1 = nullptr;
    TMenuItem *UnloadVoxaline1 = nullptr;
    TNoTask *NoTask = nullptr;
    TJustOne32 *JustOne321 = nullptr;

    // Every visible keypad key: the focus moves on to the twin of 1, so no
    // visible key keeps a focus mark.
    Q_INVOKABLE void btn1Click(QObject *Sender);
    Q_INVOKABLE void FormCreate(QObject *Sender);
    Q_INVOKABLE void FormClose(QObject *Sender, TCloseAction &Action);
    Q_INVOKABLE void SpeedButton1Click(QObject *Sender);
    Q_INVOKABLE void SpeedButton2Click(QObject *Sender);
    Q_INVOKABLE void TaskIconDblClick(QObject *Sender);
    Q_INVOKABLE void TaskIconRightClick(QObject *Sender, TMouseButton Button, TShiftState Shift,
                                        int X, int Y);
    Q_INVOKABLE void ShowVoxaline1Click(QObject *Sender);
    Q_INVOKABLE void UnloadVoxaline1Click(QObject *Sender);

    // Another start of the program asked for the keypad: a shown keypad
    // comes to the front with the focus; a hidden one too, unless its icon
    // is in a tray.
    void ShowForAnotherStart();
    // A launcher's start of the program (--show): the keypad comes to the
    // front with the focus, hidden or not.
    void PresentForAnotherStart();
    // Another start of the program handed over a number: the keypad comes
    // to the front, hidden or not, and dials it behind any number it is
    // dialling.
    void DialForAnotherStart(const QString &text);

    // Gives the keypad keys and their twins the clips of these tone settings.
    void UseToneClips(const ToneSettings &settings);

    // Dials whole numbers on this window: handed over, pasted or dropped.
    KeypadDialler *Dialler() const { return m_dialler; }

private:
    KeypadDialler::Keys keypadKeys() const;
    void nameKeys();

    KeypadDialler *m_dialler;
};

extern TfrmMain *frmMain;
// Set by "Unload": the next close of the keypad window is for good.
extern bool Unloading;
