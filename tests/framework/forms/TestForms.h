#pragma once

#include "framework/authoring/LayoutText.h"
#include "framework/controls/Buttons.h"
#include "framework/controls/Menus.h"
#include "framework/controls/Panel.h"
#include "framework/controls/StdCtrls.h"
#include "framework/core/ClassRegistry.h"
#include "framework/forms/Application.h"
#include "framework/forms/Form.h"
#include "tests/support/ScopedApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

// Two small windows in the shape of the program's: a fixed-size keypad
// window centred on first show, with three panels (two at the top, created
// in the other order, and one that fills the rest), a label over a
// panel's caption and a menu; and a window of text with a read-only memo
// that fills a left-aligned panel, and a Close button.

inline constexpr const char *KeypadLayout = R"(
TKeypadForm KeypadForm {
    Caption = "Keypad"
    BorderStyle = bsSingle
    BorderIcons = [biSystemMenu]
    ClientWidth = 145
    ClientHeight = 265
    Position = poScreenCenter
    OnCreate = FormCreate
    OnClose = FormClose

    TPanel Panel1 {
        Top = 51  Width = 145  Height = 36
        Align = alTop  BorderWidth = 2  BevelInner = bvLowered  TabOrder = 0
        TBitBtn btnAbout { Left = 5  Top = 5  Width = 66  Height = 25  Caption = "&About"  TabOrder = 0 }
        TBitBtn btnHide {
            Left = 74  Top = 5  Width = 66  Height = 25  Caption = "&Hide"  TabOrder = 1
            OnClick = HideClick
        }
    }
    TPanel Panel2 {
        Top = 87  Width = 145  Height = 178
        Align = alClient  BorderWidth = 3  BevelInner = bvLowered  TabOrder = 1
        TBitBtn btn1 { Left = 13  Top = 9  Width = 38  Height = 37  TabOrder = 1 }
        TBitBtn twin1 { Left = 222  Top = 24  Width = 38  Height = 37  Caption = "&1"  TabOrder = 0 }
    }
    TPanel Panel3 {
        Width = 145  Height = 51
        Align = alTop  BorderWidth = 2  BevelInner = bvLowered  Caption = "KEYPAD"  TabOrder = 2
        TLabel Label1 { Left = 23  Top = 13  Width = 99  Height = 22  Caption = "KEYPAD"  Transparent = true }
    }
    TPopupMenu PopupMenu {
        TMenuItem ShowItem { Caption = "&Show"  OnClick = ShowItemClick }
        TMenuItem N1 { Caption = "-" }
        TMenuItem UnloadItem { Caption = "&Unload"  OnClick = UnloadItemClick }
    }
}
)";

inline constexpr const char *TextLayout = R"(
TTextForm TextForm {
    Caption = "About"
    BorderStyle = bsSingle
    BorderIcons = [biSystemMenu]
    Left = 267  Top = 138
    ClientWidth = 427  ClientHeight = 247
    OnClose = FormClose

    TPanel Panel1 {
        Width = 351  Height = 247  Align = alLeft  BorderWidth = 4  Caption = "Panel1"  TabOrder = 0
        TMemo Memo1 {
            Left = 5  Top = 5  Width = 341  Height = 237  Align = alClient  ReadOnly = true  TabOrder = 0
            Lines = ("Version 1.5", "", "Turn NumLock on.", "")
        }
    }
    TBitBtn BitBtn1 { Left = 357  Top = 5  Width = 66  Height = 234  Kind = bkClose  Layout = blGlyphTop  TabOrder = 1 }
}
)";

// Records what its handlers saw; the close action it answers is settable.
class TRecordingForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;

    Q_INVOKABLE void FormCreate(QObject *)
    {
        ++creates;
        if (onCreate)
            onCreate(this);
        if (throwOnCreate)
            throw EComponentError(QStringLiteral("Not ready"));
    }
    Q_INVOKABLE void FormClose(QObject *, TCloseAction &action)
    {
        incoming.push_back(action);
        action = answer;
    }

    static inline bool throwOnCreate = false;
    static inline std::function<void(TRecordingForm *)> onCreate;
    int creates = 0;
    std::vector<TCloseAction> incoming;
    TCloseAction answer = caHide;
};

class TKeypadForm : public TRecordingForm {
    Q_OBJECT
    Q_PROPERTY(TPanel *Panel1 MEMBER Panel1)
    Q_PROPERTY(TPanel *Panel2 MEMBER Panel2)
    Q_PROPERTY(TPanel *Panel3 MEMBER Panel3)
    Q_PROPERTY(TBitBtn *btnAbout MEMBER btnAbout)
    Q_PROPERTY(TBitBtn *btnHide MEMBER btnHide)
    Q_PROPERTY(TBitBtn *btn1 MEMBER btn1)
    Q_PROPERTY(TBitBtn *twin1 MEMBER twin1)
    Q_PROPERTY(TLabel *Label1 MEMBER Label1)
    Q_PROPERTY(TPopupMenu *PopupMenu MEMBER PopupMenu)
public:
    using TRecordingForm::TRecordingForm;

    Q_INVOKABLE void HideClick(QObject *) { chosen.push_back(QStringLiteral("hide")); }
    Q_INVOKABLE void ShowItemClick(QObject *) { chosen.push_back(QStringLiteral("show")); }
    Q_INVOKABLE void UnloadItemClick(QObject *) { chosen.push_back(QStringLiteral("unload")); }

    TPanel *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr;
    TBitBtn *btnAbout = nullptr, *btnHide = nullptr, *btn1 = nullptr, *twin1 = nullptr;
    TLabel *Label1 = nullptr;
    TPopupMenu *PopupMenu = nullptr;
    QStringList chosen;
};

class TTextForm : public TRecordingForm {
    Q_OBJECT
    Q_PROPERTY(TPanel *Panel1 MEMBER Panel1)
    Q_PROPERTY(TMemo *Memo1 MEMBER Memo1)
    Q_PROPERTY(TBitBtn *BitBtn1 MEMBER BitBtn1)
public:
    using TRecordingForm::TRecordingForm;

    TPanel *Panel1 = nullptr;
    TMemo *Memo1 = nullptr;
    TBitBtn *BitBtn1 = nullptr;
};

// A form class the program holds no layout for.
class TNoLayoutForm : public TForm {
    Q_OBJECT
public:
    using TForm::TForm;
};

inline QByteArray compileLayout(const char *text)
{
    return layoutToBinary(
        layoutFromText(QByteArray(text), QStringLiteral("test.layout"), QDir::currentPath()));
}

// Once an application has been terminated Qt keeps its quit flag, which ends
// every event loop at once, until a main loop runs again.
inline void clearQuitFlag()
{
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// An application object with the two windows, made as a program makes
// them: the keypad window first, so it is the main form.
struct TwoWindowApp {
    TwoWindowApp()
    {
        RegisterClasses<TKeypadForm, TTextForm>();
        registerFormLayout("TKeypadForm", compileLayout(KeypadLayout));
        registerFormLayout("TTextForm", compileLayout(TextLayout));
        app->SetTitle(QStringLiteral("Keypad"));
        app->errorBox = [this](const QString &title, const QString &message) {
            errors.push_back(title + QStringLiteral(": ") + message);
        };
        app->CreateForm(keypad);
        app->CreateForm(text);
    }
    ~TwoWindowApp()
    {
        const bool terminated = app->Terminated();
        app.reset();
        if (terminated)
            clearQuitFlag();
    }

    std::unique_ptr<TApplication> app =
        std::make_unique<TApplication>(QStringLiteral("/usr/bin/keypad"));
    ScopedApplication scoped{app.get()};
    TKeypadForm *keypad = nullptr;
    TTextForm *text = nullptr;
    std::vector<QString> errors;
};
