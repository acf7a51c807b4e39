#include "app/mainU.h"
#include "app/Installed.h"
#include "app/KeypadDialler.h"
#include "app/SettingsWindow.h"
#include "app/ToneChoice.h"
#include "app/aboutu.h"
#include "desktop/InstanceChannel.h"
#include "framework/core/Exceptions.h"

#include <QCoreApplication>

#include <QShortcut>

TfrmMain *frmMain = nullptr;
bool Unloading = false;

TfrmMain::TfrmMain(TComponent *owner)
    : TForm(owner), m_dialler(new KeypadDialler(this, [this] { return keypadKeys(); }))
{
    auto *settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(settings, &QShortcut::activated, this,
            [this] { guarded(this, [this] { openSettingsWindow(this); }); });
}

void TfrmMain::UseToneClips(const ToneSettings &settings)
{
    const KeypadDialler::Keys keys = keypadKeys();
    useToneClips(keys.keypad, keys.twins, settings);
}

KeypadDialler::Keys TfrmMain::keypadKeys() const
{
    return KeypadDialler::Keys{
        {btn1, bnt2, btn3, btn4, btn5, btn6, btn7, btn8, btn9, btnastrisk, btn0, btnhash},
        {SndBitBtn1, SndBitBtn2, SndBitBtn3, SndBitBtn4, SndBitBtn5, SndBitBtn6, SndBitBtn7,
         SndBitBtn8, SndBitBtn9, SndBitBtn10, SndBitBtn11, SndBitBtn12}};
}

void TfrmMain::nameKeys()
{
    // The faces are pictures: a screen reader is given what they show. A
    // twin, which the keyboard presses, is told as the key it plays for.
    const KeypadDialler::Keys keys = keypadKeys();
    for (qsizetype i = 0; i < keys.keypad.size(); ++i)
        keys.keypad[i]->setAccessibleName(keypadKeyName(KeypadDialler::Keys::Symbols[i]));
    for (TSndBitBtn *twin : keys.twins)
        twin->SetPresentedAs(keys.visibleKey(KeypadDialler::Keys::twinSymbol(twin)));
}

void TfrmMain::btn1Click(QObject *)
{
    SndBitBtn1->SetFocus();
}

void TfrmMain::FormCreate(QObject *)
{
    Unloading = false;
    nameKeys();
    // Trays that draw the menu themselves get its items; the others report
    // the right click, and TaskIconRightClick opens it.
    TaskIcon->SetTrayMenu(PopupMenu);
    TaskIcon->SetTrayPictures(trayIconPictures(),
                              installedIconName(QCoreApplication::applicationFilePath()));
    TaskIcon->SetActive(true);
    if (InstanceChannel) {
        // Called from the channel's socket, through Qt: what they raise goes
        // to the error box here.
        connect(InstanceChannel, &TInstanceChannel::showRequested, this,
                [this] { guarded(this, [this] { ShowForAnotherStart(); }); });
        connect(InstanceChannel, &TInstanceChannel::dialRequested, this,
                [this](const QString &text) { guarded(this, [&] { DialForAnotherStart(text); }); });
        connect(InstanceChannel, &TInstanceChannel::presentRequested, this,
                [this] { guarded(this, [this] { PresentForAnotherStart(); }); });
        // "--unload" ends the program as the tray menu's Unload does.
        connect(InstanceChannel, &TInstanceChannel::unloadRequested, this,
                [this] { guarded(this, [this] { UnloadVoxaline1Click(UnloadVoxaline1); }); });
        connect(InstanceChannel, &TInstanceChannel::settingsRequested, this,
                [this] { guarded(this, [this] { openSettingsWindow(this); }); });
    }
}

void TfrmMain::ShowForAnotherStart()
{
    // A hidden keypad stays hidden while its icon in a tray can bring it
    // back; with no tray it could never come back, so it is shown.
    if (isVisible() || !TaskIcon->InTray())
        Show();
}

void TfrmMain::PresentForAnotherStart()
{
    // Where the launcher is how people bring a program back, a keypad hidden
    // to the tray comes back too.
    Show();
}

void TfrmMain::DialForAnotherStart(const QString &text)
{
    Show();
    m_dialler->dialText(text);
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
    // A number still being dialled ends here; what plays ends as it is.
    m_dialler->stop();
    Unloading = true;
    Close();
}
