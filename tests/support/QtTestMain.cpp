#include "framework/forms/Form.h"
#include "framework/forms/QtApplication.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A test still running after its time limit fails, and the modal windows
// and menus it waits in are ended, so that a fault that keeps a modal loop
// going fails that test within seconds instead of holding the run until
// ctest's own limit. The timer runs only while the test is inside an event
// loop: a modal show, a message box, a menu, QTest::qWait. A loop that does
// not end even then ends the run. VOX_TEST_WATCHDOG_SECONDS sets the limit
// (valgrind's run gives more; 0 turns it off).
class Watchdog : public ::testing::EmptyTestEventListener {
public:
    explicit Watchdog(int seconds) : m_seconds(seconds)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
    }

    void OnTestStart(const ::testing::TestInfo &) override
    {
        m_fired = false;
        m_timer.start(m_seconds * 1000);
    }
    void OnTestEnd(const ::testing::TestInfo &) override { m_timer.stop(); }

private:
    void fire()
    {
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        const char *name = test ? test->name() : "?";
        if (m_fired) {
            std::fprintf(stderr, "%s: its event loop did not end when told to; stopping the run\n",
                         name);
            std::fflush(stdout);
            std::_Exit(1);
        }
        m_fired = true;
        ADD_FAILURE() << "still running after " << m_seconds
                      << " s, in an event loop (a modal window that never closed?); its modal "
                         "windows and menus are ended";
        endModalLoops();
        m_timer.start(5000);
    }

    static void endModalLoops()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TForm *>(widget); form && form->isModal())
                form->SetModalResult(mrCancel);
        }
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->reject();
    }

    const int m_seconds;
    QTimer m_timer;
    bool m_fired = false;
};

int watchdogSeconds()
{
    const char *set = std::getenv("VOX_TEST_WATCHDOG_SECONDS");
    return set && *set ? std::atoi(set) : 30;
}

} // namespace

// Tests run on the offscreen platform unless told otherwise.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The program's lines look as the program writes them.
    installProgramMessageHandler();
    TQtApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::TestEventListeners &listeners = ::testing::UnitTest::GetInstance()->listeners();
    Watchdog *watchdog = nullptr;
    if (const int seconds = watchdogSeconds(); seconds > 0) {
        watchdog = new Watchdog(seconds);
        listeners.Append(watchdog);
    }
    const int result = RUN_ALL_TESTS();
    // Its timer goes before the application does.
    delete listeners.Release(watchdog);
    return result;
}
