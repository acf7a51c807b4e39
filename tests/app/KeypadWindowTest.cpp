#include "app/aboutu.h"
#include "app/mainU.h"
#include "desktop/DesktopClasses.h"
#include "framework/Application.h"
#include "framework/Buttons.h"
#include "framework/MemoryStream.h"
#include "framework/Writer.h"
#include "platform/RecordingSoundOutput.h"
#include "sound/Waveplay.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray clipBytes(TSndBitBtn *key)
{
    TMemoryStream *s = key->Sound()->Stream();
    return s->Memory() ? QByteArray(static_cast<const char *>(s->Memory()), int(s->Size()))
                       : QByteArray();
}

// The real keypad and About windows, built from their stored layouts, with
// the sound output replaced by a recorder.
class KeypadWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerControlClasses();
        registerFormClasses();
        registerSoundClasses();
        registerDesktopClasses();
        s_app = new TApplication(QStringLiteral("/usr/bin/voxaline"));
        Application = s_app;
        Application->SetTitle(QStringLiteral("Voxaline"));
        Application->CreateForm(frmMain);
        Application->CreateForm(frmAbout);
    }
    static void TearDownTestSuite()
    {
        Application->DoneApplication();
        delete s_app;
        Application = nullptr;
    }

    // Which visible key's clip each recorded play was, by symbol.
    QString played() const
    {
        QString out;
        for (const RecordingSoundOutput::Call &call : m_sound.calls()) {
            const QByteArray image =
                call.image ? QByteArray(static_cast<const char *>(call.image), qsizetype(call.size))
                           : QByteArray();
            for (TSndBitBtn *key : visibleKeys())
                if (!image.isEmpty() && image == clipBytes(key))
                    out += symbolOf(key);
            if (!call.image && call.kind == RecordingSoundOutput::Kind::PlaySync)
                out += u'-';
        }
        return out;
    }

    static QList<TSndBitBtn *> visibleKeys()
    {
        return {frmMain->btn1, frmMain->bnt2, frmMain->btn3,       frmMain->btn4,
                frmMain->btn5, frmMain->btn6, frmMain->btn7,       frmMain->btn8,
                frmMain->btn9, frmMain->btn0, frmMain->btnastrisk, frmMain->btnhash};
    }
    static QChar symbolOf(TSndBitBtn *key)
    {
        static const QString symbols = QStringLiteral("1234567890*#");
        return symbols[visibleKeys().indexOf(key)];
    }

    static inline TApplication *s_app = nullptr;
    RecordingSoundOutput m_sound;
    ScopedSoundOutput m_installed{&m_sound};
};

} // namespace

TEST_F(KeypadWindow, StoredLayoutWritesBackByteForByte)
{
    QFile stored(QStringLiteral(":/layouts/TfrmMain"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray written = writeLayout(frmMain);
    if (written != stored.readAll()) {
        // Left for `layoutc print`, to see where the text form strays.
        QFile out(QDir::temp().filePath(QStringLiteral("TfrmMain.written")));
        if (out.open(QIODevice::WriteOnly))
            out.write(written);
        ADD_FAILURE() << "written back differently; see " << out.fileName().toStdString();
    }
}

TEST_F(KeypadWindow, TwinsCarryTheirKeysClipsAndCommandKeysNone)
{
    const QList<std::pair<TSndBitBtn *, TSndBitBtn *>> twins = {
        {frmMain->SndBitBtn1, frmMain->btn1},  {frmMain->SndBitBtn2, frmMain->bnt2},
        {frmMain->SndBitBtn3, frmMain->btn3},  {frmMain->SndBitBtn4, frmMain->btn4},
        {frmMain->SndBitBtn5, frmMain->btn5},  {frmMain->SndBitBtn6, frmMain->btn6},
        {frmMain->SndBitBtn7, frmMain->btn9},  {frmMain->SndBitBtn8, frmMain->btn8},
        {frmMain->SndBitBtn9, frmMain->btn7},  {frmMain->SndBitBtn10, frmMain->btnhash},
        {frmMain->SndBitBtn11, frmMain->btn0}, {frmMain->SndBitBtn12, frmMain->btnastrisk},
    };
    for (const auto &[twin, key] : twins) {
        EXPECT_EQ(clipBytes(key).size(), 844) << key->Name().toStdString();
        EXPECT_EQ(clipBytes(twin), clipBytes(key)) << twin->Name().toStdString();
        EXPECT_NE(twin->Sound(), key->Sound()) << "each key owns its clip object";
    }
    EXPECT_TRUE(clipBytes(frmMain->SndBitBtn13).isEmpty());
    EXPECT_TRUE(clipBytes(frmMain->SndBitBtn14).isEmpty());
}

TEST_F(KeypadWindow, TypedCharactersDialThroughTheTwins)
{
    frmMain->Show();
    QWindow *window = frmMain->windowHandle();
    ASSERT_TRUE(window);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const struct {
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers modifiers;
        QString played;
    } rows[] = {
        {Qt::Key_5, "5", Qt::NoModifier, "5"},
        {Qt::Key_Asterisk, "*", Qt::NoModifier, "*"},
        {Qt::Key_NumberSign, "#", Qt::AltModifier, "#"},
        {Qt::Key_7, "7", Qt::NoModifier, "7"},
        {Qt::Key_9, "9", Qt::NoModifier, "9"},
        {Qt::Key_0, "0", Qt::AltModifier, "0"},
        {Qt::Key_X, "x", Qt::NoModifier, ""},
    };
    for (const auto &row : rows) {
        m_sound.clear();
        QTest::sendKeyEvent(QTest::Click, window, row.key, row.text, row.modifiers);
        EXPECT_EQ(played(), row.played) << row.text.toStdString();
    }
    m_sound.clear();
    for (int i = 0; i < 3; ++i)
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_5, QStringLiteral("5"), Qt::NoModifier);
    EXPECT_EQ(played(), "555") << "three presses, three whole tones";
    frmMain->Hide();
}
