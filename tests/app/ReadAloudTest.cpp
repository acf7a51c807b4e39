/*
 * Asks Qt's accessibility interfaces for what a screen reader would be told about the windows:
 * names, roles, places, the focus and the press action. The expected values are written out in the
 * tests, and buttonsInside() walks the live tree to collect what is there. The windows outlast
 * each test, so one that needs the keypad on screen activates it and TearDown() hides it again.
 */
#include "tests/app/ProgramWindows.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QMenu>
#include <QTimer>
#include <memory>

namespace {

class ReadAloud : public ProgramWindows {
protected:
    void TearDown() override { frmMain->Hide(); }

    static QAccessibleInterface *told(QObject *object)
    {
        // Qt keeps the interface in its own cache, so callers do not delete it. Most use the
        // result at once, so the object must have an interface.
        return QAccessible::queryAccessibleInterface(object);
    }
    static QString nameOf(QObject *object) { return told(object)->text(QAccessible::Name); }

    // The push buttons of the tree under iface, by name; every object's place
    // is checked to lie within the window's.
    static QStringList buttonsInside(QAccessibleInterface *iface, const QRect &window)
    {
        // The walk is depth first, parent before children, so the list follows the order of the
        // tree. The check is an EXPECT because a fatal ASSERT cannot be used in a function that
        // returns a value.
        QStringList buttons;
        EXPECT_TRUE(window.contains(iface->rect()))
            << iface->text(QAccessible::Name).toStdString() << " lies outside the window";
        if (iface->role() == QAccessible::PushButton)
            buttons << iface->text(QAccessible::Name);
        for (int i = 0; i < iface->childCount(); ++i)
            buttons += buttonsInside(iface->child(i), window);
        return buttons;
    }
};

TEST_F(ReadAloud, KeysAreNamedAfterTheirFacesAndTwinsAfterTheirKeys)
{
    const QStringList faces = {"1",      "2 ABC", "3 DEF",  "4 GHI", "5 JKL", "6 MNO",
                               "7 PQRS", "8 TUV", "9 WXYZ", "0",     "star",  "pound"};
    QStringList names;
    for (TSndBitBtn *key : visibleKeys())
        names << nameOf(key);
    EXPECT_EQ(names, faces) << "in the order of 1234567890*#";

    int twins = 0;
    for (TSndBitBtn *key : frmMain->Panel2->findChildren<TSndBitBtn *>()) {
        if (key->Caption().isEmpty())
            continue;
        ++twins;
        // The symbol is the caption's second character, so a caption that is not empty must have
        // at least two.
        TSndBitBtn *shown = keyOf(key->Caption().at(1));
        ASSERT_NE(shown, nullptr) << key->Name().toStdString();
        EXPECT_EQ(nameOf(key), nameOf(shown)) << key->Name().toStdString();
        EXPECT_EQ(told(key)->role(), QAccessible::PushButton);
    }
    // Without the count, a search that found no captioned keys would pass the loop unchecked.
    EXPECT_EQ(twins, 12);

    const struct {
        QObject *object;
        QAccessible::Role role;
        QString name;
    } rows[] = {
        {frmMain, QAccessible::Window, "Voxaline"},
        {frmMain->SndBitBtn13, QAccessible::PushButton, "About"},
        {frmMain->SndBitBtn14, QAccessible::PushButton, "Hide"},
        {frmMain->Label1, QAccessible::StaticText, "VOXALINE"},
        {frmMain->Label2, QAccessible::StaticText, "1.5"},
        {frmAbout, QAccessible::Dialog, "About Voxaline"},
        {frmAbout->BitBtn1, QAccessible::PushButton, "Close"},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(told(row.object)->role(), row.role) << row.name.toStdString();
        EXPECT_EQ(nameOf(row.object), row.name);
    }

    QAccessibleTextInterface *text = told(frmAbout->Memo1)->textInterface();
    ASSERT_NE(text, nullptr) << "the About text can be read";
    EXPECT_EQ(text->text(0, text->characterCount()).section(u'\n', 0, 0),
              QStringLiteral("Voxaline  version 1.5  for Windows'95"));

    // The test owns the menu made here, and its interface is valid only while the menu lives.
    const std::unique_ptr<QMenu> menu(frmMain->PopupMenu->createMenu());
    QStringList items;
    for (int i = 0; i < told(menu.get())->childCount(); ++i) {
        QAccessibleInterface *item = told(menu.get())->child(i);
        if (item->role() != QAccessible::Separator)
            items << item->text(QAccessible::Name);
    }
    EXPECT_EQ(items, QStringList({"Show Voxaline", "Unload Voxaline"}));
}

// A review of the window finds the keys it shows, each where it shows; a
// twin with the focus joins them at its key's place.
TEST_F(ReadAloud, TheTreeHoldsWhatTheWindowShowsWhereItShowsIt)
{
    activate(frmMain);
    // Puts the focus on About, so that no twin holds it and the first list has the visible keys
    // alone.
    frmMain->SndBitBtn13->SetFocus();
    const QRect window = told(frmMain)->rect();
    // This is the tree's order and not the keypad's: 9 comes before 8 and 7, and pound before
    // star.
    const QStringList shown = {"About", "Hide",   "1",     "2 ABC",  "3 DEF", "4 GHI", "5 JKL",
                               "6 MNO", "9 WXYZ", "8 TUV", "7 PQRS", "pound", "0",     "star"};
    EXPECT_EQ(buttonsInside(told(frmMain), window), shown);

    frmMain->SndBitBtn5->SetFocus();
    QStringList withTwin = shown;
    // The focused twin comes last in the tree, so "5 JKL" is now listed twice.
    withTwin.append("5 JKL");
    EXPECT_EQ(buttonsInside(told(frmMain), window), withTwin);
    EXPECT_EQ(told(frmMain->SndBitBtn5)->rect(), told(frmMain->btn5)->rect());
    EXPECT_TRUE(told(frmMain->SndBitBtn5)->state().focused);
}

// A reader presses a key as the user does: the tone plays; and not while
// About is open, when the mouse could not either.
TEST_F(ReadAloud, AReadersPressIsTheUsersPress)
{
    activate(frmMain);
    const auto pressFive = [] {
        told(frmMain->btn5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Handles what the press may have left in the event queue before played() is read.
        QCoreApplication::processEvents();
    };
    pressFive();
    EXPECT_EQ(played(), "5");

    // ShowModal() blocks, so the second press has to come from inside its event loop. The zero
    // timer fires once that loop runs, and Close() then lets ShowModal() return.
    QTimer::singleShot(0, frmAbout, [&] {
        pressFive();
        frmAbout->Close();
    });
    frmAbout->ShowModal();
    QCoreApplication::processEvents();
    // The recorder still holds the first press, so a second tone would read "55".
    EXPECT_EQ(played(), "5") << "nothing more while About was open";
}

} // namespace
