#include "app/KeypadDialler.h"
#include "app/WavFile.h"
#include "tests/app/ProgramWindows.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTimer>

namespace {

// Whole numbers dialled on the real keypad window, the sound output
// replaced by a recorder.
class KeypadDialling : public ProgramWindows {
protected:
    void SetUp() override
    {
        activate(frmMain);
        frmMain->SndBitBtn2->SetFocus();
        Application->errorBox = [this](const QString &, const QString &text) {
            m_errors.append(text);
        };
        // Which visible keys are drawn pressed while each clip plays.
        m_sound.setObserver([this](const RecordingSoundOutput::Call &) {
            QString down;
            for (TSndBitBtn *key : visibleKeys())
                if (key->isDown())
                    down += symbolOf(key);
            m_down.append(down);
            m_playedAt.append(m_clock.elapsed());
            if (m_onPlay)
                m_onPlay(int(m_down.size()));
        });
        m_clock.start();
    }
    void TearDown() override
    {
        m_sound.setObserver(nullptr);
        frmMain->Dialler()->stop();
        Application->errorBox = nullptr;
        frmMain->Hide();
    }

    static KeypadDialler *dialler() { return frmMain->Dialler(); }
    static void dial(const char *number)
    {
        dialler()->dial(parseDialText(QString::fromLatin1(number)).steps);
    }
    // Lets the loop run until the number has been played to its end.
    static void waitUntilDialled()
    {
        EXPECT_TRUE(QTest::qWaitFor([] { return !dialler()->busy(); }, 15000));
        // Anything queued behind it would start now.
        QTest::qWait(50);
    }
    // Runs the action from the loop once the play of the given number (from
    // 1) has returned, as input that came while that tone played.
    void afterPlay(int number, std::function<void()> action)
    {
        m_onPlay = [number, action](int play) {
            if (play == number)
                QTimer::singleShot(0, action);
        };
    }

    QStringList m_errors;
    QStringList m_down; // per play: the visible keys drawn pressed
    QList<qint64> m_playedAt;
    QElapsedTimer m_clock;
    std::function<void(int)> m_onPlay;
};

} // namespace

// Each key of the number plays its own clip, drawn pressed while it plays
// and only then; the loop runs between two tones, and a number handed over
// meanwhile follows.
TEST_F(KeypadDialling, NumberPlaysKeyByKeyEachDrawnPressedWhileItsToneSounds)
{
    int loopRanAfterPlay = 0;
    m_onPlay = [&loopRanAfterPlay](int play) {
        if (play == 1)
            QTimer::singleShot(0, [&loopRanAfterPlay] { loopRanAfterPlay = 1; });
        if (play == 2 && loopRanAfterPlay == 1)
            loopRanAfterPlay = 2;
        if (play == 3)
            dial("*#");
    };
    dial("1-800-FLOWERS");
    waitUntilDialled();
    EXPECT_EQ(played().toStdString(), "18003569377*#");
    EXPECT_EQ(m_down.join(u'|').toStdString(), "1|8|0|0|3|5|6|9|3|7|7|*|#");
    EXPECT_EQ(loopRanAfterPlay, 2) << "the loop did not run between the first two tones";
    for (TSndBitBtn *key : visibleKeys())
        EXPECT_FALSE(key->isDown()) << qPrintable(key->Name());
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(KeypadDialling, PauseWaitsTwoSecondsBetweenTones)
{
    dial("1,2");
    waitUntilDialled();
    ASSERT_EQ(played().toStdString(), "12");
    ASSERT_EQ(m_playedAt.size(), 2);
    EXPECT_GE(m_playedAt[1] - m_playedAt[0], DialPauseMs - 20);
}

// Escape in the keypad window drops the rest before the next tone; with no
// number playing it does nothing, as before.
TEST_F(KeypadDialling, EscapeStopsTheRestWithinOneTone)
{
    afterPlay(3, [] { key(frmMain, Qt::Key_Escape, QStringLiteral("\x1b")); });
    dial("123456789");
    waitUntilDialled();
    EXPECT_EQ(played().toStdString(), "123");
    EXPECT_FALSE(dialler()->busy());

    m_sound.clear();
    m_down.clear();
    key(frmMain, Qt::Key_Escape, QStringLiteral("\x1b"));
    key(frmMain, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(played().toStdString(), "5");
    EXPECT_TRUE(m_errors.isEmpty());
}

// A key typed or clicked while a number plays is not lost: it follows the
// number, drawn pressed like the number's keys, and the clicked key's
// handler runs at once as ever.
TEST_F(KeypadDialling, KeysPressedMeanwhileFollowTheNumber)
{
    afterPlay(1, [] {
        key(frmMain, Qt::Key_9, QStringLiteral("9"));
        frmMain->btn5->click();
        EXPECT_EQ(focusName(frmMain), QStringLiteral("SndBitBtn1"));
    });
    dial("123");
    waitUntilDialled();
    EXPECT_EQ(played().toStdString(), "12395");
    EXPECT_EQ(m_down.join(u'|').toStdString(), "1|2|3|9|5");
    // Once the number is done a key plays at once again.
    m_sound.clear();
    key(frmMain, Qt::Key_7, QStringLiteral("7"));
    EXPECT_EQ(played().toStdString(), "7");
}

// Ctrl+V, Shift+Insert and a drop dial the text; text that cannot be dialled
// shows why in the error box, nothing of it is dialled, and the keypad
// still dials.
TEST_F(KeypadDialling, PasteAndDropDialTheTextOrShowWhyNot)
{
    enum Route { CtrlV, ShiftInsert, Drop };
    const struct {
        Route route;
        const char *text;
        const char *played;
        const char *error;
    } rows[] = {
        {CtrlV, "(555) 123-4567", "5551234567", nullptr},
        {ShiftInsert, "tel:321", "321", nullptr},
        {Drop, "1-800-FLOWERS\n", "18003569377", nullptr},
        {CtrlV, "12x4", "",
         "The character \"x\" at place 3 cannot be dialled (a letter stands for a digit only "
         "within a word)."},
        {ShiftInsert, "", "", "There is nothing to dial."},
        {Drop, "12;4", "", "The character \";\" at place 3 cannot be dialled."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        activate(frmMain);
        m_sound.clear();
        m_errors.clear();
        const QString text = QString::fromUtf8(row.text);
        switch (row.route) {
        case CtrlV:
            QGuiApplication::clipboard()->setText(text);
            key(frmMain, Qt::Key_V, QString(), Qt::ControlModifier);
            break;
        case ShiftInsert:
            QGuiApplication::clipboard()->setText(text);
            key(frmMain, Qt::Key_Insert, QString(), Qt::ShiftModifier);
            break;
        case Drop: {
            QMimeData data;
            data.setText(text);
            const QPointF at(70, 150);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(frmMain, &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(frmMain, &drop);
            EXPECT_TRUE(drop.isAccepted());
            break;
        }
        }
        QTest::qWait(20);
        waitUntilDialled();
        EXPECT_EQ(played().toStdString(), row.played);
        EXPECT_EQ(m_errors.join(u'|').toStdString(), row.error ? row.error : "");
        // The keypad dials on, a refusal or not.
        m_sound.clear();
        key(frmMain, Qt::Key_5, QStringLiteral("5"));
        EXPECT_EQ(played().toStdString(), "5");
    }
}

// The WAV file takes its clips from the stored layout, without the window:
// they are the keys' own.
TEST_F(KeypadDialling, StoredClipsAreTheKeysOwn)
{
    for (QChar symbol : QStringLiteral("1234567890*#")) {
        SCOPED_TRACE(symbol.toLatin1());
        EXPECT_EQ(storedKeyClip(symbol.toLatin1()), clipBytes(keyOf(symbol)));
    }
    EXPECT_TRUE(storedKeyClip('A').isEmpty());
}
