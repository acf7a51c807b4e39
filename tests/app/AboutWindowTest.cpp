#include "app/CommandLine.h"
#include "tests/app/ProgramWindows.h"

#include <QTimer>

namespace {

using AboutWindow = ProgramWindows;

} // namespace

// Keys while the About window is open: only its Close key (a click, its
// mnemonic with Alt, or a plain "c" while it has the focus) and the close box
// end it, and closing only hides the window.
TEST_F(AboutWindow, OnlyTheCloseKeyAndTheCloseBoxCloseItAndClosingHides)
{
    const struct {
        const char *focus;
        Qt::Key key;
        const char *text;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } rows[] = {
        {"Memo1", Qt::Key_Escape, "\x1b", Qt::NoModifier, false},
        {"BitBtn1", Qt::Key_Escape, "\x1b", Qt::NoModifier, false},
        {"Memo1", Qt::Key_C, "c", Qt::AltModifier, true},
        {"Memo1", Qt::Key_C, "C", Qt::AltModifier | Qt::ShiftModifier, true},
        // The memo has the focus and takes typed characters itself.
        {"Memo1", Qt::Key_C, "c", Qt::NoModifier, false},
        {"BitBtn1", Qt::Key_C, "c", Qt::NoModifier, true},
        {"BitBtn1", Qt::Key_Return, "\r", Qt::NoModifier, true},
        {"BitBtn1", Qt::Key_Space, " ", Qt::NoModifier, true},
        // The close box.
        {"Memo1", Qt::Key_unknown, nullptr, Qt::NoModifier, true},
    };
    const QString text = frmAbout->Memo1->toPlainText();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Voxaline  version 1.5  for Windows'95\n")));
    // "voxaline --version" prints the same line.
    EXPECT_EQ(text.section(u'\n', 0, 0), versionLine());
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.focus) + " + " + (row.text ? row.text : "close box"));
        bool closed = false;
        QTimer::singleShot(0, frmAbout, [&] {
            ASSERT_TRUE(QTest::qWaitForWindowActive(frmAbout->windowHandle()));
            // The memo, first in tab order, has the focus on the first opening.
            if (&row == &rows[0]) {
                EXPECT_EQ(focusName(frmAbout), "Memo1");
            }
            frmAbout->findChild<QWidget *>(QString::fromLatin1(row.focus))->setFocus();
            if (row.text)
                key(frmAbout, row.key, QString::fromLatin1(row.text), row.modifiers);
            else
                frmAbout->close();
            closed = frmAbout->ModalResult() != mrNone;
            if (!closed)
                frmAbout->Close(); // ends the modal show all the same
        });
        const int result = frmAbout->ShowModal();
        EXPECT_EQ(closed, row.closes);
        EXPECT_EQ(result, mrCancel);
        EXPECT_TRUE(frmAbout->isHidden());
        EXPECT_EQ(frmAbout->Memo1->toPlainText(), text) << "the same window every time";
    }
    EXPECT_TRUE(m_sound.calls().empty());
}

// In the face that stands in for the one the layout names, every line of the
// text fits the memo's width, so none wraps, and all of them its height.
TEST_F(AboutWindow, TextFitsTheMemoWithoutWrapping)
{
    TMemo *memo = frmAbout->Memo1;
    QTimer::singleShot(0, frmAbout, [memo] {
        const QFontMetrics metrics(memo->font());
        const int margin = int(memo->document()->documentMargin());
        const QStringList lines = memo->Lines();
        for (const QString &line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line), memo->viewport()->width() - 2 * margin)
                << line.toStdString();
        EXPECT_LE(int(lines.size()) * metrics.lineSpacing(),
                  memo->viewport()->height() - 2 * margin);
        frmAbout->Close();
    });
    frmAbout->ShowModal();
}
