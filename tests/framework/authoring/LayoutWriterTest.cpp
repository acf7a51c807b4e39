/*
 * Checks the writer that turns live components back into a binary layout. One test reads a
 * compiled layout into a form and writes it out again, which must give the same bytes; the other
 * builds a form in code and looks at which properties were stored. The component classes are
 * registered once, before the first test of the suite runs.
 */
#include "framework/authoring/Writer.h"
#include "framework/layout/Reader.h"
#include "tests/framework/layout/LayoutTestComponents.h"
#include "tests/framework/layout/LayoutTestSupport.h"

#include <gtest/gtest.h>

namespace {

class LayoutWriter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerLayoutTestClasses(); }
};

// Keeps the stored order, so comparing the result checks the order of the properties as well as
// their presence.
QList<QByteArray> propertyNames(const LayoutNode &node)
{
    QList<QByteArray> names;
    for (const LayoutProperty &p : node.properties)
        names.append(p.name);
    return names;
}

// In the order the writer keeps: published values, the values of the parts
// (Font.*), events, then binary values; children last.
const char *const canonical = R"(TTestForm Form1 {
    Caption = "Keypad"
    Width = 145
    OnCreate = formCreate
    Icon.Data = hex(00 00 01 00)

    TTestItem Panel1 {
        Top = 51
        Caption = "banner"
        Options = [toBold, toFramed]
        Font.Name = "Times"
        Font.Height = -19
        Font.Color = 8421504
        Font.Style = [fsBold, fsItalic]
        Sound.Data = hex()

        TTestItem Key1 {
            Left = 13
            Top = 9
            Visible = false
            Kind = tkClose
            Ratio = 0.1
            Tag = 10000000000
            Lines = (
                "one"
                ""
                "  three \"3\""
            )
            Sound.Loop = true
            OnClick = keyClick
            Sound.Data = hex(52 49 46 46)
        }
    }

    TTestTimer Timer1 {
        Interval = 50
        Enabled = false
        Id = 0
        OnTimer = keyClick
    }
}
)";

} // namespace

TEST_F(LayoutWriter, ReadThenWriteGivesTheSameBytes)
{
    // A property set to its default would be read but not written back, so canonical may list only
    // what the writer stores.
    const QByteArray layout = compileText(canonical);
    TTestForm form;
    readLayout(&form, layout);
    const QByteArray written = writeLayout(&form);
    // Compared as spaced hex, so that a failure shows which bytes differ.
    EXPECT_EQ(written.toHex(' ').toStdString(), layout.toHex(' ').toStdString());
    EXPECT_EQ(layoutToText(layoutFromBinary(written)).toStdString(), std::string(canonical));
}

TEST_F(LayoutWriter, StoresOnlyWhatDiffersFromAFreshComponentOrHasNoDefault)
{
    TTestForm form;
    form.SetName("F");
    auto *a = new TTestItem(&form);
    a->SetName("A");
    a->SetParentComponent(&form);
    a->m_left = 5;
    a->m_font.m_height = -24;
    a->OnClick.set([](QObject *) {}); // set in code: no name to store
    // The form owns B, but its parent is A, and the written tree follows the parent: B comes out
    // below A.
    auto *b = new TTestItem(&form);
    b->SetName("B");
    b->SetParentComponent(a);
    // Bound by name, so unlike the handler of A this one has a name that can be stored.
    ASSERT_TRUE(b->OnClick.bind(&form, "keyClick"));
    // T gets no parent component and still has to come out as the second child of the root.
    auto *t = new TTestTimer(&form);
    t->SetName("T");

    const LayoutNode root = layoutFromBinary(writeLayout(&form));
    EXPECT_EQ(propertyNames(root), QList<QByteArray>({"Icon.Data"}))
        << "a binary value is written whenever its object says it has data";
    ASSERT_EQ(root.children.size(), 2u);
    const LayoutNode &na = root.children[0];
    EXPECT_EQ(na.name, "A");
    // Just the two changed numbers and the binary value: OnClick is left out although a handler is
    // set.
    EXPECT_EQ(propertyNames(na), QList<QByteArray>({"Left", "Font.Height", "Sound.Data"}));
    ASSERT_EQ(na.children.size(), 1u);
    EXPECT_EQ(propertyNames(na.children[0]), QList<QByteArray>({"OnClick", "Sound.Data"}));
    EXPECT_EQ(root.children[1].className, "TTestTimer");
    EXPECT_EQ(propertyNames(root.children[1]), QList<QByteArray>({"Id"}))
        << "a value without a default is stored even when a new component has it";
    // The states are combined, so a flag left on either component makes the result non-zero.
    EXPECT_EQ(form.ComponentState() | a->ComponentState(), 0u) << "csWriting is cleared";
}
