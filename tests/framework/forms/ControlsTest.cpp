/*
 * Exercises a panel, a label, a memo and a popup menu through what Qt ends up painting, focusing
 * or triggering. The painting, sizing and line-splitting tests need only bare controls that are
 * never shown. The keyboard and menu tests build a TwoWindowApp and read the records its forms
 * keep: incoming for close actions, chosen for menu items. Those tests wait until a window is
 * active or exposed before sending input, since focus and menu geometry aren't settled earlier.
 */
#include "framework/graphics/Colors.h"
#include "tests/framework/forms/TestForms.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

TEST(Panel, BevelsBorderAndFace)
{
    TPanel panel;
    panel.SetBounds(0, 0, 20, 20);
    panel.SetBorderWidth(2);
    panel.SetBevelInner(bvLowered);
    const QImage image = panel.grab().toImage();
    const QColor face = ColorToQColor(clBtnFace), light = ColorToQColor(clBtnHighlight),
                 dark = ColorToQColor(clBtnShadow);
    // Along one edge the layers are outer bevel 0, border 1 and 2, inner bevel 3; from the far
    // side they mirror to 19, 18 and 17, 16. A lowered bevel swaps the colours, so its top left is
    // dark.
    const struct {
        QPoint at;
        QColor colour;
    } cases[] = {
        {{0, 0}, light},  {{10, 0}, light}, {{19, 19}, dark},  {{19, 10}, dark},  // raised outer
        {{1, 1}, face},   {{2, 10}, face},                                        // the border
        {{3, 3}, dark},   {{3, 10}, dark},  {{16, 16}, light}, {{10, 16}, light}, // lowered inner
        {{10, 10}, face},                                                         // the inside
    };
    for (const auto &c : cases)
        EXPECT_EQ(image.pixel(c.at), c.colour.rgb()) << c.at.x() << "," << c.at.y();
    // Each side loses 1 + 2 + 1 = 4 pixels, which leaves 20 - 8 = 12 for aligned children.
    EXPECT_EQ(panel.alignRect(), QRect(4, 4, 12, 12));
}

TEST(Label, SizedToItsTextAndNoTabStop)
{
    TPanel panel;
    auto *label = new TLabel(&panel);
    label->SetParent(&panel);
    label->SetCaption(QStringLiteral("&Dial && go"));
    const QFontMetrics metrics(label->font());
    EXPECT_EQ(label->size(),
              QSize(metrics.horizontalAdvance(QStringLiteral("Dial & go")), metrics.height()));

    label->Font()->SetHeight(-19);
    EXPECT_EQ(label->height(), QFontMetrics(label->font()).height()) << "follows its font";

    EXPECT_TRUE(panel.tabList().isEmpty());
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST(Memo, LinesAreTheTextSplitAtLineBreaks)
{
    TMemo memo;
    // The last, empty entry becomes the trailing line break and has to survive the way back.
    const QStringList lines{"Version 1.5", "", "Turn NumLock on.", ""};
    memo.SetLines(lines);
    EXPECT_EQ(memo.toPlainText(), "Version 1.5\n\nTurn NumLock on.\n");
    EXPECT_EQ(memo.Lines(), lines);
    memo.SetLines({});
    // Splitting empty text would give one empty string, but a memo without text has no lines.
    EXPECT_TRUE(memo.Lines().isEmpty());
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST(Memo, ReadOnlyMemoTakesNoTypingButAltMnemonicsPassThrough)
{
    TwoWindowApp w;
    TMemo *memo = w.text->Memo1;
    w.text->Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.text));
    ASSERT_EQ(QApplication::focusWidget(), memo);
    const QString text = memo->toPlainText();

    QTest::keyClick(memo, Qt::Key_X);
    QTest::keyClick(memo, Qt::Key_C); // the Close button's mnemonic, typed
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Down);
    EXPECT_EQ(memo->toPlainText(), text);
    EXPECT_TRUE(w.text->incoming.empty()) << "plain typing pressed nothing";
    EXPECT_EQ(QApplication::focusWidget(), memo);

    memo->selectAll();
    // Lengths are compared because selectedText() has U+2029 where the text has a line break.
    EXPECT_EQ(memo->textCursor().selectedText().size(), text.size()) << "still selectable";

    QTest::keyClick(memo, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(w.text->incoming.size(), 1u) << "Alt+C reached the Close button";

    // Alt+C ran the close action, so the window is shown again and must regain focus before more
    // typing.
    w.text->Show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == memo; }));
    memo->SetReadOnly(false);
    // Drops any selection left by selectAll(), which the typed x would otherwise replace.
    memo->moveCursor(QTextCursor::Start);
    QTest::keyClick(memo, Qt::Key_X);
    EXPECT_TRUE(memo->toPlainText().startsWith(u'x'));
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.text->BitBtn1) << "Tab still moves on";
}

TEST(PopupMenu, OpensAtThePointAndRunsTheChosenItem)
{
    TwoWindowApp w;
    TPopupMenu *popup = w.keypad->PopupMenu;
    popup->Popup(100, 120);
    QMenu *menu = popup->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(menu->geometry().topLeft(), QPoint(100, 120));
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "&Show");
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), "&Unload");

    QTest::keyClick(menu, Qt::Key_U); // its mnemonic
    EXPECT_EQ(w.keypad->chosen, QStringList{"unload"});
    // Once closed, the menu may be gone or merely hidden; either will do.
    QTRY_VERIFY(popup->menu() == nullptr || !popup->menu()->isVisible());

    popup->Popup(50, 60);
    // Fetched again, as the earlier pointer may no longer be valid.
    menu = popup->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions()[0]).center());
    EXPECT_EQ(w.keypad->chosen, (QStringList{"unload", "show"}));
}
