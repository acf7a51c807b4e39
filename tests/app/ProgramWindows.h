/*
 * Builds the keypad and About windows once for a whole test suite and lets its tests press keys,
 * read the focus and ask which clips were played. The windows are static and so carry their state
 * from test to test, while the recorder is a plain member and starts empty for each one. A check
 * runs from a key to its sound: the program plays into the recorder, and played() turns the
 * recorded images back into key symbols by comparing bytes.
 */
#pragma once

#include "app/aboutu.h"
#include "app/mainU.h"
#include "framework/controls/Buttons.h"
#include "framework/core/MemoryStream.h"
#include "framework/forms/Application.h"
#include "platform/testing/RecordingSoundOutput.h"
#include "sound/Waveplay.h"
#include "tests/support/ScopedApplication.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// The real keypad and About windows, built from their stored layouts as the
// program builds them, with the sound output replaced by a recorder.
class ProgramWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_app = new TApplication(QStringLiteral("/usr/bin/voxaline"));
        s_scoped.emplace(s_app);
        Application->SetTitle(QStringLiteral("Voxaline"));
        Application->CreateForm(frmMain);
        Application->CreateForm(frmAbout);
    }
    static void TearDownTestSuite()
    {
        Application->DoneApplication();
        delete s_app;
        s_scoped.reset();
    }

    static QByteArray clipBytes(const TSndBitBtn *key)
    {
        TMemoryStream *s = key->Sound()->Stream();
        return s->Memory() ? QByteArray(static_cast<const char *>(s->Memory()), int(s->Size()))
                           : QByteArray();
    }
    static QByteArray imageOf(const RecordingSoundOutput::Call &call)
    {
        return call.image ? QByteArray(static_cast<const char *>(call.image), qsizetype(call.size))
                          : QByteArray();
    }

    // The visible keypad keys, in the order of "1234567890*#".
    static QList<TSndBitBtn *> visibleKeys()
    {
        // A key's position here is its index in the symbol strings of symbolOf() and keyOf(), so
        // the three change together: index 10 is btnastrisk and '*'.
        return {frmMain->btn1, frmMain->bnt2, frmMain->btn3,       frmMain->btn4,
                frmMain->btn5, frmMain->btn6, frmMain->btn7,       frmMain->btn8,
                frmMain->btn9, frmMain->btn0, frmMain->btnastrisk, frmMain->btnhash};
    }
    static QChar symbolOf(const TSndBitBtn *key)
    {
        static const QString symbols = QStringLiteral("1234567890*#");
        const qsizetype i = visibleKeys().indexOf(key);
        return i < 0 ? QChar(u'?') : symbols[i];
    }
    static TSndBitBtn *keyOf(QChar symbol)
    {
        static const QString symbols = QStringLiteral("1234567890*#");
        const qsizetype i = symbols.indexOf(symbol);
        return i < 0 ? nullptr : visibleKeys()[i];
    }

    // Which visible key's clip each recorded play was, by symbol; "-" for the
    // stop that an empty clip makes instead.
    QString played() const
    {
        // Matching is by content and goes on after a hit, so two keys with equal clips would both
        // be added, and an image that matches no key adds nothing. A press of 5 followed by a stop
        // reads "5-".
        QString out;
        for (const RecordingSoundOutput::Call &call : m_sound.calls()) {
            if (call.kind == RecordingSoundOutput::Kind::Stop) {
                out += u'-';
                continue;
            }
            const QByteArray image = imageOf(call);
            for (TSndBitBtn *key : visibleKeys())
                if (image == clipBytes(key))
                    out += symbolOf(key);
        }
        return out;
    }

    // The window shown, active and with keyboard input.
    static void activate(TForm *form)
    {
        // Show() comes first because a widget may have no windowHandle() until its native window
        // exists.
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->windowHandle()));
    }
    static void key(QWidget *form, Qt::Key key, const QString &text = {},
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::sendKeyEvent(QTest::Click, form->windowHandle(), key, text, modifiers);
    }
    static QString focusName(QWidget *form)
    {
        // Qt remembers a window's focus widget even while the window is inactive, so this needs no
        // activate() first.
        QWidget *w = form->focusWidget();
        return w ? w->objectName() : QString();
    }

    static inline TApplication *s_app = nullptr;
    static inline std::optional<ScopedApplication> s_scoped;
    RecordingSoundOutput m_sound;
    // Declared after m_sound so that it is destroyed first, while the recorder it points to still
    // exists.
    ScopedInstall<SoundOutput> m_installed{&m_sound};
};
