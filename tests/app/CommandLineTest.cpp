/*
 * Turns lists of arguments into commands and compares the outcome with tables of expected text.
 * Each list goes through readCommandLine together with a callback that reads the number by
 * parseDialText, and describe() flattens the result so that one string comparison covers the
 * action and the fields that belong to it. Further tests cover how refusals shorten long arguments
 * and how the WAV file's name keeps its raw bytes.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// Gives each action with only the fields that matter to it, so a row states its whole expectation
// in one string. A start with show set and the steps 555 reads "start shown 555"; without steps
// the text ends in a space, as in "start ".
QString describe(const CommandLine &command)
{
    switch (command.action) {
    // At login is looked at before settings, so a command with both set would read "start at
    // login".
    case CommandLine::Start:
        return QString::fromLatin1(command.atLogin    ? "start at login "
                                   : command.settings ? "settings "
                                                      : "start ") +
               QLatin1String(command.show ? "shown " : "") + dialStepsText(command.steps);
    case CommandLine::Help:
        return QStringLiteral("help");
    case CommandLine::Version:
        return QStringLiteral("version");
    case CommandLine::Unload:
        return QStringLiteral("unload");
    case CommandLine::WriteWav:
        return QStringLiteral("wav %1 %2").arg(command.wavFile, dialStepsText(command.steps));
    case CommandLine::SetAutostart:
        return QString::fromLatin1(command.autostart ? "autostart on" : "autostart off");
    case CommandLine::Refuse:
        return QStringLiteral("refuse: ") + command.error;
    }
    // The switch has no default: an action without a case gives an empty string, which matches no
    // row.
    return {};
}

} // namespace

// What each command line asks for; the number is read only when there is
// one, and with the reader given (which the program gives the user's prefix).
TEST(CommandLine, ReadsTheNumberTheWavFileAndTheOptions)
{
    // Arguments that are not options are joined to one number, so 555 and 0199 read as 5550199,
    // and after "--" even -5 is a number. In the tel: row the + becomes the prefix 011 and the
    // extension follows a pause: 011, 15550100, a comma, 7. FLOWERS is spelt on the keys as
    // 3569377. Help and version win over a number that could not be dialled, such as 12x4.
    const struct {
        QStringList arguments;
        const char *expected;
    } rows[] = {
        {{}, "start "},
        {{"555-0199"}, "start 5550199"},
        {{"555", "0199"}, "start 5550199"},
        {{"tel:+1-555-0100;ext=7"}, "start 01115550100,7"},
        {{"--", "-5"}, "start 5"},
        {{"--help"}, "help"},
        {{"-h", "12x4"}, "help"},
        {{"555", "--help"}, "help"},
        // The menu entry's launch, with a link or none.
        {{"--show"}, "start shown "},
        {{"--show", "tel:555-0199"}, "start shown 5550199"},
        {{"555", "--show"}, "start shown 555"},
        {{"--version", "12x4"}, "version"},
        {{"--show", "--help"}, "help"},
        {{"--unload"}, "unload"},
        {{"-platform", "xcb", "--unload"}, "unload"},
        {{"--unload", "555"}, "refuse: The option --unload takes no number and no other option"},
        {{"--show", "--unload"}, "refuse: The option --unload takes no number and no other option"},
        {{"--unload", "--wav", "x.wav"},
         "refuse: The option --unload takes no number and no other option"},
        {{"--wav", "x.wav", "--show", "1"},
         "refuse: The option --wav shows no window: --show does not go with it"},
        {{"--wav", "out.wav", "1-800-FLOWERS"}, "wav out.wav 18003569377"},
        {{"--wav", "-", "1"}, "wav - 1"},
        {{"1", "--wav=out.wav"}, "wav out.wav 1"},
        // Qt's own options, with their values, are left for Qt.
        {{"-platform", "offscreen", "123"}, "start 123"},
        {{"--style=fusion", "-reverse", "4"}, "start 4"},
        {{"-display", ":1"}, "start "},
        {{"--bogus"}, "refuse: Unknown option --bogus"},
        {{"-x", "1"}, "refuse: Unknown option -x"},
        {{"--wav"}, "refuse: The option --wav needs a file name"},
        {{"--wav="}, "refuse: The option --wav needs a file name"},
        {{"--wav", "out.wav"}, "refuse: The option --wav needs a number to write"},
        {{"12x4"},
         "refuse: Cannot dial \"12x4\": The character \"x\" at place 3 cannot be dialled (a "
         "letter stands for a digit only within a word)"},
        {{"--wav", "out.wav", ""}, "refuse: Cannot dial \"\": There is nothing to dial"},
        {{"-"}, "refuse: Cannot dial \"-\": There is nothing to dial"},
        {{"--autostart", "on"}, "autostart on"},
        {{"--autostart=off"}, "autostart off"},
        {{"--autostart", "yes"}, "refuse: The option --autostart takes on or off"},
        {{"--autostart"}, "refuse: The option --autostart takes on or off"},
        {{"--autostart", "on", "555"}, "refuse: The option --autostart takes no number"},
        {{"--at-login"}, "start at login "},
        {{"--at-login", "555"}, "start at login 555"},
        {{"--settings"}, "settings "},
        {{"--settings", "--tones", "standard"}, "settings "},
        {{"--settings", "5"}, "refuse: The option --settings takes no number and no --wav"},
        {{"--wav", "-", "--settings", "5"},
         "refuse: The option --settings takes no number and no --wav"},
    };
    for (const auto &row : rows) {
        // Counted afresh for each row, to see whether the callback ran at all.
        int reads = 0;
        const CommandLine command = readCommandLine(row.arguments, [&reads](const QString &text) {
            ++reads;
            // The fixed prefix keeps the tel: row independent of any setting; it is what the + in
            // that row turns into.
            return parseDialText(text, QStringLiteral("011"));
        });
        EXPECT_EQ(describe(command).toStdString(), row.expected)
            << qPrintable(row.arguments.join(' '));
        // Only the first row has no arguments. Its text would be the same had the reader been
        // called for nothing, so the count is checked as well.
        if (row.arguments.isEmpty()) {
            EXPECT_EQ(reads, 0) << "a start without a number reads no setting";
        }
    }
    // Searches for each option as a piece of the text, which leaves the layout and wording around
    // it free to change.
    for (const char *option : {"--wav FILE NUMBER", "--show", "--unload", "--version"})
        EXPECT_TRUE(usageText().contains(QLatin1String(option))) << option;
}

// A long argument is quoted by its first 59 characters and an ellipsis; the
// error still gives the place of the first character that cannot be
// dialled. A megabyte of arguments gives a line, not a megabyte.
TEST(CommandLine, RefusalsQuoteLongArgumentsShortened)
{
    // With the ellipsis a shortened quote is 60 characters long, the same as the longest argument
    // quoted whole. The first row has 61 characters, so its x at place 61 is cut from the quote
    // and yet named in the reason. The second row joins eight arguments of 131072 digits, 1048576
    // in all. In the last, the two dashes count too: 2 and 57 letters make the 59.
    const QString digits59(59, u'1');
    const QString ellipsis(QChar(0x2026));
    const struct {
        QStringList arguments;
        QString expected;
    } rows[] = {
        {{QString(60, u'1') + u'x'},
         "Cannot dial \"" + digits59 + ellipsis +
             "\": The character \"x\" at place 61 cannot be dialled (a letter stands for a "
             "digit only within a word)"},
        {QStringList(8, QString(128 * 1024, u'5')),
         "Cannot dial \"" + QString(59, u'5') + ellipsis + "\": The number has more than 128 keys"},
        // Sixty characters are quoted whole.
        {{digits59 + u';'},
         "Cannot dial \"" + digits59 + ";\": The character \";\" at place 60 cannot be dialled"},
        {{"--" + QString(100, u'z')}, "Unknown option --" + QString(57, u'z') + ellipsis},
    };
    for (const auto &row : rows) {
        const CommandLine command =
            readCommandLine(row.arguments, [](const QString &text) { return parseDialText(text); });
        // The action is checked along with the text, since a command that was not refused should
        // not pass on its error field alone.
        EXPECT_EQ(command.action, CommandLine::Refuse);
        EXPECT_EQ(command.error.toStdString(), row.expected.toStdString());
    }
    // A character outside the Basic Multilingual Plane is not cut in two.
    const QString wide = QString(58, u'1') + QString::fromUtf8("\xf0\x9f\x93\x9e") + u'1';
    // The text is 58 digits, a character of two UTF-16 units and one more digit, 61 units in all.
    // A cut after 59 units would keep half of the pair, so the quote stops after 58.
    EXPECT_EQ(quotedArgument(wide), QString(58, u'1') + ellipsis);
}

// The file name is the argument's bytes as the system gave them, which need
// not be UTF-8; given as text alone, it is encoded.
TEST(CommandLine, WavFileNameIsTheArgumentsBytes)
{
    // No prefix is given here, as only the file name is looked at; the number 1 is there because
    // --wav is refused without one.
    const auto read = [](const QString &text) { return parseDialText(text); };
    // The byte 0xff never occurs in UTF-8, so decoding it as such loses it. The name can then only
    // come from the raw list, which has to run parallel to the decoded arguments.
    const QByteArrayList raw = {"--wav", "\xff.wav", "1"};
    QStringList arguments;
    for (const QByteArray &argument : raw)
        arguments.append(QString::fromLocal8Bit(argument));
    EXPECT_EQ(readCommandLine(arguments, read, raw).wavPath, QByteArray("\xff.wav"));
    // The joined form, with the number in front: the bytes wanted are those after the equals sign
    // in the second raw argument.
    EXPECT_EQ(readCommandLine({"1", "--wav=\xfe"}, read, {"1", "--wav=\xfe"}).wavPath,
              QByteArray("\xfe"));
    // Without the raw list the name is encoded from the text, which for plain ASCII gives the same
    // bytes.
    EXPECT_EQ(readCommandLine({"--wav", "out.wav", "1"}, read).wavPath, QByteArray("out.wav"));
}
