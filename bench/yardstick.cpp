// The plain-Qt yardstick for the start-up benchmark: what the program's start
// builds, written the shortest way in Qt Widgets and libpulse. A hidden 1x1
// application window; the 145x265 keypad with its three frames, two labels
// and 26 buttons (12 with pictures, 14 with captions) in the keypad's faces;
// a hidden About dialog (four labels, a read-only text of about 600
// characters and a button); an icon in the tray with a two-item menu; and a
// connection to the sound server asked for before the keypad shows, made on
// the sound library's own thread. Both hidden windows get their native
// window at start, as the program's do. Writes the program's start-up marks.
//
// Usage: yardstick [TITLE]   (default "Voxaline", so one waiter fits all)
#include "BenchMarks.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <pulse/context.h>
#include <pulse/thread-mainloop.h>

namespace {

QFont face(const char *family, int pixels, bool bold = false)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFrame *frame(QWidget *parent, int top, int height)
{
    auto *f = new QFrame(parent);
    f->setFrameStyle(QFrame::Panel | QFrame::Raised);
    f->setGeometry(0, top, 145, height);
    return f;
}

void keypad(QWidget &window)
{
    window.setFixedSize(145, 265);
    window.setFont(face("Liberation Sans", 11));
    QFrame *title = frame(&window, 0, 51);
    QFrame *buttons = frame(&window, 51, 36);
    QFrame *keys = frame(&window, 87, 178);
    auto *name = new QLabel(QStringLiteral("VOXALINE"), title);
    name->setFont(face("Liberation Serif", 19, true));
    name->move(23, 13);
    auto *version = new QLabel(QStringLiteral("1.5"), title);
    version->move(123, 33);
    (new QPushButton(QStringLiteral("&About"), buttons))->setGeometry(5, 5, 66, 25);
    (new QPushButton(QStringLiteral("&Hide"), buttons))->setGeometry(74, 5, 66, 25);
    static const char *const faces[] = {"1", "2", "3", "4",    "5", "6",
                                        "7", "8", "9", "star", "0", "hash"};
    static const char *const captions[] = {"&1", "&2", "&3", "&4", "&5", "&6",
                                           "&7", "&8", "&9", "&*", "&0", "&#"};
    for (int i = 0; i < 12; ++i) {
        const int x = 13 + 40 * (i % 3);
        const int y = 9 + 40 * (i / 3);
        auto *picture = new QPushButton(keys);
        picture->setIcon(QIcon(QStringLiteral(":/faces/%1.bmp").arg(QLatin1String(faces[i]))));
        picture->setIconSize(QSize(28, 28));
        picture->setGeometry(x, y, 38, 37);
        // The caption keys sit beyond the frame's right edge, as the
        // program's do: there for their shortcuts, never seen.
        auto *caption = new QPushButton(QString::fromLatin1(captions[i]), keys);
        caption->setGeometry(x + 209, y + 15, 38, 37);
        if (i == 9) {
            picture->setFont(face("Liberation Sans", 24));
            caption->setFont(face("Liberation Sans", 24));
        }
    }
    // Measured here rather than in show(): the same work, marked.
    name->sizeHint();
    mark("first text measured");
}

void about(QDialog &dialog)
{
    dialog.setWindowTitle(QStringLiteral("About Voxaline"));
    dialog.setFixedSize(427, 247);
    auto *frame = new QFrame(&dialog);
    frame->setGeometry(0, 0, 351, 247);
    const char *const labels[] = {"Voxaline", "version 1.5", "Dialling by sound", "Close"};
    for (int i = 0; i < 4; ++i)
        (new QLabel(QString::fromLatin1(labels[i]), frame))->move(8, 8 + 16 * i);
    auto *text = new QPlainTextEdit(frame);
    text->setGeometry(5, 5, 341, 237);
    text->setReadOnly(true);
    text->setPlainText(
        QStringLiteral("Voxaline  version 1.5\n"
                       "------------------------------------------------------------\n"
                       "In order to use this program, you have to have a sound card with\n"
                       "minimum configuration ( 8 bit , Mono).\n\n"
                       "To Dial,\n\n"
                       "Pick up the hand set, and adjust its microphone to your computer\n"
                       "output speaker, and dial the number.  When the phone hears the\n"
                       "tone from your computer, it should dial.  You can use the keypad\n"
                       "of your keyboard to dial, but you should turn on the numlock first.\n"
                       "Keys 0 to 9, * and # dial; the window hides to the tray and comes\n"
                       "back from the tray icon's menu.\n"));
    (new QPushButton(QStringLiteral("&Close"), &dialog))->setGeometry(357, 5, 66, 234);
    dialog.winId();
}

// Asked for on the main thread, made on libpulse's loop thread.
pa_threaded_mainloop *connectSound()
{
    pa_threaded_mainloop *loop = pa_threaded_mainloop_new();
    if (loop == nullptr || pa_threaded_mainloop_start(loop) < 0)
        return loop;
    pa_threaded_mainloop_lock(loop);
    pa_mainloop_api_once(
        pa_threaded_mainloop_get_api(loop),
        [](pa_mainloop_api *api, void *) {
            pa_context *context = pa_context_new(api, "yardstick");
            pa_context_set_state_callback(
                context,
                [](pa_context *c, void *) {
                    if (pa_context_get_state(c) == PA_CONTEXT_READY)
                        mark("sound connected");
                },
                nullptr);
            pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        },
        nullptr);
    pa_threaded_mainloop_unlock(loop);
    return loop;
}

} // namespace

int main(int argc, char **argv)
{
    mark("main");
    QApplication app(argc, argv);
    mark("toolkit started");
    const QString title = app.arguments().value(1, QStringLiteral("Voxaline"));

    QWidget application;
    application.setWindowTitle(title);
    application.resize(1, 1);
    application.winId();

    QWidget window;
    window.setWindowTitle(title);
    keypad(window);

    QSystemTrayIcon icon(QIcon(QStringLiteral(":/icon/icon.ico")));
    QMenu menu;
    menu.addAction(QStringLiteral("&Show Voxaline"));
    menu.addAction(QStringLiteral("&Unload Voxaline"));
    icon.setContextMenu(&menu);
    icon.setToolTip(title);
    icon.show();
    mark("tray icon added");
    mark("keypad built");

    QDialog dialog;
    about(dialog);
    mark("About built");

    pa_threaded_mainloop *sound = connectSound();
    window.show();
    QTimer::singleShot(0, [] { mark("event loop"); });
    const int status = app.exec();
    if (sound != nullptr) {
        pa_threaded_mainloop_stop(sound);
        pa_threaded_mainloop_free(sound);
    }
    return status;
}
