#include "framework/forms/QtApplication.h"
#include "platform/Messages.h"

#include <QApplication>
#include <gtest/gtest.h>

// Tests run on the offscreen platform unless told otherwise.
int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The program's lines look as the program writes them.
    installProgramMessageHandler();
    TQtApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
