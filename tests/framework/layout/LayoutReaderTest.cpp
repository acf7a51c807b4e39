/*
 * Feeds layouts to readLayout and checks the component tree it builds on a TTestForm, or the error
 * it raises. Layouts come from two sources: Bytes writes the binary form by hand where exact bytes
 * matter, and compileText makes it from text elsewhere. The failure tests use a new form for each
 * layout, because components made before an error stay with their form. The last test runs the
 * reader in a child process with limited memory and judges it by exit code.
 */
#include "framework/core/Exceptions.h"
#include "framework/layout/Reader.h"
#include "tests/framework/layout/LayoutTestComponents.h"
#include "tests/framework/layout/LayoutTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>

namespace {

class LayoutReader : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The reader finds classes by name, so a layout
    // naming an unregistered one would fail with "Class ... not found".
    static void SetUpTestSuite() { registerLayoutTestClasses(); }
};

QByteArray wave844()
{
    QByteArray w(844, '\0');
    // The bytes run 7, 38, 69 and so on modulo 256. As 31 is odd, 256 successive bytes are all
    // different, so a shifted or cut copy shows up and zero bytes occur inside the data.
    for (int i = 0; i < w.size(); ++i)
        w[i] = char(i * 31 + 7);
    return w;
}

// Items inside items, depth records below the root.
QByteArray nested(int depth)
{
    // Each record is a class, a name and a zero that ends its empty property list. Children are
    // written before their parent is closed, so the closing zeros come together at the end: depth
    // + 1 of them, the last for the root.
    Bytes b;
    b.raw("VXL1").name("TTestForm").name("F").byte(0);
    for (int i = 0; i < depth; ++i)
        b.name("TTestItem").name("").byte(0);
    for (int i = 0; i <= depth; ++i)
        b.byte(0);
    return b.data;
}

QByteArray doubleBytes(double d)
{
    QByteArray b(8, '\0');
    std::memcpy(b.data(), &d, 8); // little-endian machine
    return b;
}

} // namespace

TEST_F(LayoutReader, HandMadeLayoutSetsEveryKindOfValue)
{
    const QByteArray wave = wave844();
    // A name is a length byte and its text, so an empty name is a single zero; that is why byte(0)
    // ends property lists, child lists and sets alike. After a property's name comes a type byte,
    // then the value: 3 is followed by one byte, 4 by two, 5 by four, 6 and 7 by eight, 10 by a
    // count and raw bytes, 12 by a count of strings that each have their own 4-byte length.
    const QByteArray layout = Bytes()
                                  .raw("VXL1")
                                  .name("TTestForm")
                                  .name("Form1")
                                  .name("caption") // names match without regard to case
                                  .string("Hello")
                                  .name("Width")
                                  .byte(4)
                                  .raw("\x2C\x01") // int16 300
                                  .name("OnCreate")
                                  .ident("formCreate")
                                  .byte(0) // end of the form's properties
                                  .name("TTestItem")
                                  .name("Key1")
                                  .name("Left")
                                  .byte(3)
                                  .byte(13)
                                  .name("Kind")
                                  .ident("tkClose")
                                  .name("Options")
                                  .byte(11)
                                  .name("toBold")
                                  .name("toWide")
                                  .byte(0)
                                  .name("Visible")
                                  .byte(1) // false
                                  .name("Ratio")
                                  .byte(7)
                                  .raw(doubleBytes(2.5))
                                  .name("Tag")
                                  .byte(6)
                                  .raw(QByteArray("\0\0\0\0\0\1\0\0", 8)) // int64 2^40
                                  .name("Lines")
                                  .byte(12)
                                  .u32(2)
                                  .u32(1)
                                  .raw("a")
                                  .u32(0)
                                  .name("Font.Name")
                                  .string("Serif")
                                  .name("Font.Style")
                                  .byte(11)
                                  .name("fsBold")
                                  .byte(0)
                                  .name("Font.Color")
                                  .byte(5)
                                  .raw(QByteArray("\x00\x00\xFF\x00", 4)) // 0xFF0000
                                  .name("OnClick")
                                  .ident("keyClick")
                                  .name("Sound.DATA")
                                  .byte(10)
                                  .raw(QByteArray("\x4C\x03\x00\x00", 4)) // 844
                                  .raw(wave)
                                  .byte(0) // end of Key1's properties
                                  .byte(0) // Key1 has no children
                                  .byte(0) // end of the form's children
                                  .data;

    TTestForm form;
    readLayout(&form, layout);

    EXPECT_EQ(form.Name(), "Form1");
    EXPECT_EQ(form.m_caption, "Hello");
    // 2C 01 is 0x012C, low byte first.
    EXPECT_EQ(form.m_width, 300);
    ASSERT_EQ(form.ComponentCount(), 1);
    auto *key = dynamic_cast<TTestItem *>(form.Components(0));
    // The casts give null for a component of another class, so this stops the test before key is
    // used.
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Name(), "Key1");
    EXPECT_EQ(form.m_key1, key) << "the form's reference of that name is set";
    EXPECT_EQ(key->m_left, 13);
    EXPECT_EQ(key->m_kind, TTestItem::tkClose);
    EXPECT_EQ(key->m_options, TTestItem::toBold | TTestItem::toWide);
    EXPECT_FALSE(key->m_visible);
    EXPECT_EQ(key->m_ratio, 2.5);
    // 2^40 needs more than 32 bits, so a value narrowed on the way would arrive as 0.
    EXPECT_EQ(key->m_tag, qint64(1) << 40);
    EXPECT_EQ(key->m_lines, QStringList({"a", ""}));
    EXPECT_EQ(key->m_font.m_name, "Serif");
    EXPECT_EQ(key->m_font.m_style, TTestFont::fsBold);
    // The four bytes make 0x00FF0000, read as red, green, blue from the top, so this is red and
    // not blue.
    EXPECT_EQ(key->m_font.m_color, QColor(255, 0, 0));
    EXPECT_EQ(key->m_sound.m_reads, 1);
    EXPECT_EQ(key->m_sound.m_data, wave) << "the count 4C 03 00 00 is 844";

    // The events are called by hand. Both handlers append their sender to the same list, so its
    // order also shows which handler each event reached.
    key->OnClick(key);
    form.OnCreate(&form);
    EXPECT_EQ(form.m_clicks, (QList<QObject *>{key, &form})) << "events call the form's handlers";
}

TEST_F(LayoutReader, NestsByParentComponentAndLoadsOnceWhenAllIsRead)
{
    const QByteArray layout = compileText(R"(
        TTestForm Form1 {
            TTestItem Panel1 {
                TTestItem Key1 { Caption = "1" }
                TTestItem Key2 { Sound.Data = hex() }
            }
            TTestTimer Timer1 { Interval = 5 }
        })");
    QStringList log;
    // Points the global log at a local list for this one read. It is reset right after, so that
    // the later read into deep does not add to it.
    g_loadedLog = &log;
    TTestForm form;
    readLayout(&form, layout);
    g_loadedLog = nullptr;

    // Components are numbered in the order the layout opens them, a parent before its children:
    // Panel1, Key1, Key2, Timer1.
    ASSERT_EQ(form.ComponentCount(), 4);
    auto *panel = dynamic_cast<TTestItem *>(form.Components(0));
    auto *key1 = dynamic_cast<TTestItem *>(form.Components(1));
    auto *key2 = dynamic_cast<TTestItem *>(form.Components(2));
    auto *timer = dynamic_cast<TTestTimer *>(form.Components(3));
    ASSERT_TRUE(panel && key1 && key2 && timer);
    // Owner and parent differ: nesting decides the parent, while ownership stays with the root at
    // any depth.
    EXPECT_EQ(key1->Owner(), &form) << "the root owns every component";
    EXPECT_EQ(panel->GetParentComponent(), &form);
    EXPECT_EQ(key1->GetParentComponent(), panel);
    EXPECT_EQ(key2->GetParentComponent(), panel);
    EXPECT_EQ(panel->m_children, (QList<TComponent *>{key1, key2}));
    EXPECT_EQ(form.m_panel1, panel);
    EXPECT_EQ(form.m_timer1, timer);
    EXPECT_EQ(timer->m_interval, 5);
    EXPECT_EQ(key2->m_sound.m_reads, 1) << "a count of 0 still reaches the clip";
    EXPECT_TRUE(key2->m_sound.m_data.isEmpty());

    // The state was captured inside the caption's setter, so it shows that properties are set
    // while both flags are on. Setters can rely on that to put off work until Loaded.
    EXPECT_EQ(key1->m_stateWhenCaptionSet, unsigned(csLoading | csReading));
    // Each Loaded sees the whole layout (4 components), the root's first.
    EXPECT_EQ(log, QStringList({"Form1:4", "Panel1:4", "Key1:4", "Key2:4", "Timer1:4"}));
    // Once the read is over, both flags are gone again, on the root as well.
    for (TComponent *c : {static_cast<TComponent *>(&form), static_cast<TComponent *>(panel),
                          static_cast<TComponent *>(key1), static_cast<TComponent *>(timer)})
        EXPECT_EQ(c->ComponentState(), 0u) << c->Name().toStdString();

    // The deepest nesting accepted, counted in items below the root. The failure table tries one
    // level more.
    TTestForm deep;
    EXPECT_NO_THROW(readLayout(&deep, nested(LayoutMaxDepth)));
    EXPECT_EQ(deep.ComponentCount(), LayoutMaxDepth);
}

namespace {

// Names the exception class a case must end in; each catch block below compares it with its own.
enum class Failure { Read, ClassNotFound, Component };

struct ErrorCase {
    const char *what;
    QByteArray layout;
    Failure kind;
    const char *message;
    // Components the form still owns after the error, the root not counted.
    int componentsLeft;
};

// Makes a layout that compileText cannot produce. The entry must occur in the layout, since a
// failed search is not checked, and the first match is the one changed.
QByteArray withValueType(const QByteArray &layout, const QByteArray &entry, char type)
{
    // Replaces the value type byte that follows the entry's name.
    QByteArray out = layout;
    const qsizetype at = out.indexOf(entry);
    out[at + entry.size()] = type;
    return out;
}

} // namespace

TEST_F(LayoutReader, FailuresRaiseTheFrameworkErrors)
{
    const QByteArray ok = compileText(R"(TTestForm F { Width = 1 TTestItem A { Left = 1 } })");
    // The last number shows how far the reader got. An unknown class leaves just the A before it,
    // while a duplicate name leaves 2, as the second component already exists when its name is
    // refused. The final case fails on a property of C, after A, B and C were made. The value
    // 4294967296 is 2^32, which would become 0 if cut to 32 bits.
    const ErrorCase cases[] = {
        {"foreign signature", "XXXX" + ok.mid(4), Failure::Read, "Invalid stream format", 0},
        {"other root class", compileText("TTestItem F { }"), Failure::Read, "Invalid stream format",
         0},
        {"unknown value type", withValueType(ok, "Width", 99), Failure::Read,
         "Invalid stream format", 0},
        {"name that is no identifier",
         Bytes().raw("VXL1").name("TTestForm").name("no way").byte(0).byte(0).data, Failure::Read,
         "Invalid stream format", 0},
        {"nesting too deep", nested(LayoutMaxDepth + 1), Failure::Read, "Invalid stream format",
         LayoutMaxDepth},
        {"unknown property", compileText("TTestForm F { Bogus = 1 }"), Failure::Read,
         "Property Bogus does not exist", 0},
        {"unknown part property", compileText("TTestForm F { TTestItem A { Font.Bogus = 1 } }"),
         Failure::Read, "Property Font.Bogus does not exist", 1},
        {"path through a plain value", compileText("TTestForm F { Width.Data = hex() }"),
         Failure::Read, "Property Width.Data does not exist", 0},
        {"read-only property", compileText("TTestForm F { TTestItem A { Count = 1 } }"),
         Failure::Read, "Property Count does not exist", 1},
        {"string for an int", compileText(R"(TTestForm F { Width = "1" })"), Failure::Read,
         "Invalid property value", 0},
        {"int beyond the property's range", compileText("TTestForm F { Width = 4294967296 }"),
         Failure::Read, "Invalid property value", 0},
        {"unknown enum key", compileText("TTestForm F { TTestItem A { Kind = tkNone } }"),
         Failure::Read, "Invalid property value", 1},
        {"number for an enumeration", compileText("TTestForm F { TTestItem A { Kind = 7 } }"),
         Failure::Read, "Invalid property value", 1},
        {"unknown set member", compileText("TTestForm F { TTestItem A { Options = [toNone] } }"),
         Failure::Read, "Invalid property value", 1},
        {"value for an object property", compileText("TTestForm F { TTestItem A { Font = 1 } }"),
         Failure::Read, "Invalid property value", 1},
        {"binary entry of another type",
         compileText(R"(TTestForm F { TTestItem A { Sound.Data = "RIFF" } })"), Failure::Read,
         "Invalid property value", 1},
        {"event given a string", compileText(R"(TTestForm F { OnCreate = "formCreate" })"),
         Failure::Read, "Invalid property value", 0},
        {"handler the form lacks", compileText("TTestForm F { OnCreate = nothing }"), Failure::Read,
         "Method nothing not found", 0},
        {"unknown class", compileText("TTestForm F { TTestItem A { } TNope B { } }"),
         Failure::ClassNotFound, "Class TNope not found", 1},
        {"two components of one name",
         compileText("TTestForm F { TTestItem A { } TTestTimer a { } }"), Failure::Component,
         "A component named a already exists", 2},
        {"error after components were made",
         compileText("TTestForm F { TTestItem A { TTestItem B { } } TTestItem C { Left = x } }"),
         Failure::Read, "Invalid property value", 3},
    };
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.what);
        TTestForm form;
        try {
            readLayout(&form, c.layout);
            // Does not end the test, so the component count is still checked for a layout wrongly
            // accepted.
            ADD_FAILURE() << "no error";
        } catch (const EClassNotFound &e) {
            EXPECT_EQ(c.kind, Failure::ClassNotFound);
            EXPECT_EQ(e.Message(), c.message);
        } catch (const EReadError &e) {
            EXPECT_EQ(c.kind, Failure::Read);
            EXPECT_EQ(e.Message(), c.message);
        } catch (const EComponentError &e) {
            EXPECT_EQ(c.kind, Failure::Component);
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(form.ComponentCount(), c.componentsLeft) << "made so far, owned by the root";
        // A failed read must also take csReading off the components it leaves behind.
        for (int i = 0; i < form.ComponentCount(); ++i)
            EXPECT_FALSE(form.Components(i)->ComponentState() & csReading);
    }
}

TEST_F(LayoutReader, EveryTruncationIsAReadError)
{
    // Holds a string, a list, a set, a double and a binary value, so that cuts fall inside each of
    // these as well as between entries.
    const QByteArray full = compileText(R"(
        TTestForm F {
            Caption = "abc"
            TTestItem A { Lines = ("x", "yz") Options = [toBold] Ratio = 0.25 Sound.Data = hex(01 02) }
        })");
    // Goes from an empty layout up to one that lacks just the final byte, the zero that closes the
    // form's children.
    for (qsizetype n = 0; n < full.size(); ++n) {
        TTestForm form;
        try {
            readLayout(&form, full.left(n));
            ADD_FAILURE() << "a layout cut at " << n << " was accepted";
        } catch (const EReadError &e) {
            // The exact text matters: a cut must be reported as missing data, not as "Invalid
            // stream format", which is also an EReadError.
            EXPECT_EQ(e.Message(), "Stream read error") << "cut at " << n;
        }
    }
}

namespace {

// Exits 0 when the layout fails with "Stream read error" while the address
// space only allows a few hundred megabytes more than is in use.
[[noreturn]] void readUnderMemoryLimit(const QByteArray &layout)
{
    // The first number in statm is the process's total address space in pages, the quantity
    // RLIMIT_AS limits.
    FILE *statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (!statm || std::fscanf(statm, "%lu", &pages) != 1)
        std::_Exit(5);
    std::fclose(statm);
    // Counts 4096 bytes to a page and adds 256 MiB. That leaves room for normal work, but not for
    // the nearly 4 GiB that a count of 0xFFFFFFFF asks for.
    const rlim_t limit = rlim_t(pages) * 4096 + (rlim_t(256) << 20);
    const rlimit rl{limit, limit};
    // Holds for the rest of the process, so this function must run in a child of its own.
    setrlimit(RLIMIT_AS, &rl);
    TTestForm form;
    try {
        readLayout(&form, layout);
    } catch (const EReadError &e) {
        // m_reads must still be 0: the count is refused before the icon is handed any data.
        std::_Exit(e.Message() == "Stream read error" && form.m_icon.m_reads == 0 ? 0 : 1);
    } catch (const EOutOfMemory &) {
        std::_Exit(2); // it tried to allocate the count
    }
    std::_Exit(3);
}

} // namespace

// N = FFFFFFFF in a 30-byte layout must fail on the count itself. Run where
// memory is limited, so that allocating first would fail differently.
TEST_F(LayoutReader, OverLargeCountFailsBeforeAllocating)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves a huge range of addresses for itself, far beyond such a
    // limit. GCC announces it by this macro, Clang by the feature test below.
    GTEST_SKIP() << "an address-space limit does not go with the address sanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "an address-space limit does not go with the address sanitizer";
#endif
#endif
    const QByteArray layout = Bytes()
                                  .raw("VXL1")
                                  .name("TTestForm")
                                  .name("")
                                  .name("Icon.Data")
                                  .byte(10)
                                  .u32(0xFFFFFFFF)
                                  .data;
    // 4 for the signature, 10 for the class, 1 for the empty name, 10 for "Icon.Data", 1 for the
    // type and 4 for the count; none of the claimed data follows.
    ASSERT_EQ(layout.size(), 30);
    // This style starts the test program anew for the child instead of only forking it, so the
    // limit is set in a fresh process and the tests in this one keep their memory.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readUnderMemoryLimit(layout), ::testing::ExitedWithCode(0), "");
}
