/*
 * Pins the text form of a layout against its binary form: text is compiled to bytes, read into a
 * LayoutNode tree and printed or encoded again, and the round trip has to be exact. Text with a
 * mistake has to raise ELayoutSyntaxError with a message that begins with the file name and line.
 * File references are resolved against a folder built in a temporary directory, and the last test
 * reads a layout that was compiled into the program.
 */
#include "framework/authoring/LayoutText.h"
#include "framework/layout/Reader.h"
#include "tests/framework/layout/LayoutTestComponents.h"
#include "tests/framework/layout/LayoutTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every kind of value, printed as the printer prints it.
const char *const allValues = R"(TTestForm Form1 {
    Flag = true
    Off = false
    Small = -128
    Medium = 300
    Large = -100000
    Huge = 10000000000
    Wide = int32(5)
    Wider = int64(-2)
    Ratio = 0.1
    Whole = 3.0
    Tiny = 5e-324
    NegZero = -0.0
    NotANumber = double_bits(0x7FF8000000000001)
    Text = "tab\there \"quoted\" back\\slash é \xFF\x01"
    Kind = tkClose
    Odd = ident(true)
    Styles = [fsBold, true]
    NoStyles = []
    Lines = (
        "one"
        ""
    )
    NoLines = ()
    Short = hex(00 FF)
    Long = hex(
        00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F
        10
    )
    Empty = hex()

    TTestItem {
    }
}
)";

// A failed ASSERT_TRUE returns from this function only, so the calling test is marked as failed
// but goes on.
void writeFile(const QString &path, const QByteArray &data)
{
    // Opening a file for writing creates the file but not the folders above it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

TEST(LayoutText, TextToBinaryToTextIsUnchanged)
{
    // The text is compared as a whole, so allValues has to keep the printer's own spelling, down
    // to the line break after 16 hex bytes.
    const QByteArray binary = compileText(allValues);
    const LayoutNode tree = layoutFromBinary(binary);
    EXPECT_EQ(layoutToText(tree).toStdString(), std::string(allValues));
    // Encoding the tree again must give the bytes it was read from, which catches a change that
    // the printed text does not show.
    EXPECT_EQ(layoutToBinary(tree), binary);
}

TEST(LayoutText, LooserSpellingsCompileToTheSameBytes)
{
    // Commas, comments, line breaks and hex numbers are matters of taste.
    const QByteArray loose = compileText(R"(
        # a comment
        TTestForm Form1 { Width = 0x12C  Lines = ("a", "b",)  Options = [x,y]
          Data = hex(0a0B
                     0c)   TTestItem K{}}
    )");
    const QByteArray tidy = compileText(R"(TTestForm Form1 {
        Width = 300
        Lines = ("a" "b")
        Options = [x, y]
        Data = hex(0A 0B 0C)
        TTestItem K { }
    })");
    // 0x12C is 300, the digits 0a0B and 0c on two lines make the three bytes 0A 0B 0C, and the
    // comma after "b" adds no third string.
    EXPECT_EQ(loose, tidy);
}

TEST(LayoutText, MistakesNameFileAndLine)
{
    // Lines count from 1 and tell where the mistake was noticed. A missing value after "X =" is
    // noticed at the brace on the next line, while a component that is never closed is reported at
    // the line where it began. 9223372036854775808 is one more than a signed 64-bit integer holds.
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"TTestForm F {\n  Width 5\n}", "test.layout:2: expected '{' to open the component's body"},
        {"TTestForm F {\n  Caption = \"abc\n}", "test.layout:2: string has no closing '\"'"},
        {"TTestForm F {\n  Caption = \"a\\qb\"\n}",
         "test.layout:2: unknown escape '\\q' in string"},
        {"TTestForm F {\n  TTestItem A { }\n  Width = 5\n}",
         "test.layout:3: properties must come before the child components"},
        {"TTestForm F {\n  Data = hex(0A 0)\n}",
         "test.layout:2: hex() holds an odd number of digits"},
        {"TTestForm F {\n  Data = hex(0G)\n}", "test.layout:2: 'G' is not a hexadecimal digit"},
        {"TTestForm F {\n\n  Small = int8(300)\n}",
         "test.layout:3: int8 takes an integer from -128 to 127"},
        {"TTestForm F {\n  Big = 9223372036854775808\n}",
         "test.layout:2: number '9223372036854775808' is out of range"},
        {"TTestForm F {\n  Bad = 12ab\n}", "test.layout:2: malformed number '12ab'"},
        {"TTestForm F {\n  X = frob(1)\n}", "test.layout:2: unknown value function 'frob'"},
        {"TTestForm F {\n  X = \n}", "test.layout:3: expected a value"},
        {"TTestForm F {\n  X = 1\n", "test.layout:1: component TTestForm has no closing '}'"},
        {"TTestForm F { }\nTTestForm G { }",
         "test.layout:2: unexpected text after the root component"},
        {"", "test.layout:1: expected the root component: a class name, a name and '{'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        try {
            compileText(c.text);
            // Reached only when nothing was thrown; without it, text that is wrongly accepted
            // would pass.
            ADD_FAILURE() << "accepted";
        } catch (const ELayoutSyntaxError &e) {
            EXPECT_EQ(e.Message().toStdString(), c.message);
        }
    }
}

TEST(LayoutText, FilesComeFromTheLayoutsFolderOnly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString base = tmp.filePath("assets");
    writeFile(base + "/tones/5.wav", "RIFF5");
    // The length is given because the data holds a zero byte, where a plain string would end.
    writeFile(base + "/faces/5.bmp", QByteArray("BM\0\1", 4));
    writeFile(tmp.filePath("secret"), "outside");
    // The link lies inside the base folder and points out of it, so the spelling of the path alone
    // cannot show that it leaves.
    ASSERT_TRUE(QFile::link(tmp.filePath("secret"), base + "/link"));

    QStringList used;
    const LayoutNode tree = layoutFromText(R"(TTestForm F {
        Sound.Data = file("tones/5.wav")
        Glyph.Data = sized_file("faces/./5.bmp")
    })",
                                           "f.layout", base, &used);
    ASSERT_EQ(tree.properties.size(), 2u);
    EXPECT_EQ(tree.properties[0].value.bytes, "RIFF5");
    EXPECT_EQ(tree.properties[1].value.bytes, QByteArray("\x04\0\0\0BM\0\1", 8))
        << "a 4-byte little-endian length, then the file";
    // The files are listed in the order of their use and with cleaned paths: faces/./5.bmp comes
    // back as faces/5.bmp.
    EXPECT_EQ(used, QStringList({base + "/tones/5.wav", base + "/faces/5.bmp"}));

    // The second path goes down one folder and up two, so it ends outside although it starts
    // inside. The backslashes are halved by C++ and again by the layout's string, which leaves
    // one. "tones" does exist, but as a folder, and counts as not found.
    const struct {
        const char *path;
        const char *message;
    } refused[] = {
        {"../secret", "may not leave the layout's folder"},
        {"tones/../../secret", "may not leave the layout's folder"},
        {"link", "may not leave the layout's folder"},
        {"/etc/hostname", "must be a relative path with '/'"},
        {"tones\\\\5.wav", "must be a relative path with '/'"},
        {"tones/6.wav", "not found"},
        {"tones", "not found"},
        {"", "empty file name"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.path);
        try {
            layoutFromText(QByteArray("TTestForm F {\n X = file(\"") + r.path + "\")\n}",
                           "f.layout", base);
            ADD_FAILURE() << "accepted";
        } catch (const ELayoutSyntaxError &e) {
            EXPECT_TRUE(e.Message().startsWith("f.layout:2: ")) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(r.message)) << e.Message().toStdString();
        }
    }
}

// tests/framework/authoring/CMakeLists.txt embeds data/embedded.layout by voxaline_compile_layout.
TEST(LayoutText, CompiledLayoutIsEmbeddedInTheProgram)
{
    // The layout names its components by class, so the classes are registered before it is read.
    registerLayoutTestClasses();
    TTestForm form;
    ASSERT_TRUE(readLayoutResource(&form, "embedded"));
    EXPECT_EQ(form.m_caption, "Embedded");
    ASSERT_NE(form.m_key1, nullptr);
    // The explicit size of 16 keeps the bytes that follow the first zero.
    EXPECT_EQ(form.m_key1->m_sound.m_data, QByteArray("RIFF$\0\0\0WAVEbeep", 16))
        << "the bytes of data/clips/beep.bin";

    // A name that is not embedded is told by the return value, not by an exception.
    TTestForm other;
    EXPECT_FALSE(readLayoutResource(&other, "no-such-layout"));
}
