#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

QString describe(const CommandLine &command)
{
    switch (command.action) {
    case CommandLine::Start:
        return (command.settings ? QStringLiteral("settings ") : QStringLiteral("start ")) +
               dialStepsText(command.steps);
    case CommandLine::Help:
        return QStringLiteral("help");
    case CommandLine::WriteWav:
        return QStringLiteral("wav %1 %2").arg(command.wavFile, dialStepsText(command.steps));
    case CommandLine::Refuse:
        return QStringLiteral("refuse: ") + command.error;
    }
    return {};
}

} // namespace

// What each command line asks for; the number is read only when there is
// one, and with the reader given (which the program gives the user's prefix).
TEST(CommandLine, ReadsTheNumberTheWavFileAndTheOptions)
{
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
        {{"--settings"}, "settings "},
        {{"--settings", "--tones", "standard"}, "settings "},
        {{"--settings", "5"}, "refuse: The option --settings takes no number and no --wav"},
        {{"--wav", "-", "--settings", "5"},
         "refuse: The option --settings takes no number and no --wav"},
    };
    for (const auto &row : rows) {
        int reads = 0;
        const CommandLine command = readCommandLine(row.arguments, [&reads](const QString &text) {
            ++reads;
            return parseDialText(text, QStringLiteral("011"));
        });
        EXPECT_EQ(describe(command).toStdString(), row.expected)
            << qPrintable(row.arguments.join(' '));
        if (row.arguments.isEmpty()) {
            EXPECT_EQ(reads, 0) << "a start without a number reads no setting";
        }
    }
    EXPECT_TRUE(usageText().contains(QLatin1String("--wav FILE NUMBER")));
}
