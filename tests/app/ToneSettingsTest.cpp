/*
 * Checks how tone settings are read from the user's file, refused, written back and overridden by
 * command line options. The fixture points QSettings at a temporary folder and writes the file
 * there, so a test calls write() before it reads any settings. describe() flattens the settings to
 * one line of text, which lets the tables state a whole result as a single string. File problems
 * are collected in a list while the default stands in, whereas a bad option refuses the command
 * line.
 */
#include "app/CommandLine.h"
#include "app/DialText.h"
#include "app/ToneChoice.h"
#include "app/WavFile.h"
#include "sound/StandardTones.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The user's settings file in a folder of the test's own. Each writing goes
// to a folder of its own: QSettings keeps what it read of a file until the
// file's time or size changes, and two writings can fall in one second.
class ToneSettingsFile : public testing::Test {
protected:
    // A fatal failure in SetUp() makes the test framework skip the test body, so no test runs
    // without its folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    void write(const QByteArray &text)
    {
        // The counter goes up before it is used, so the first writing goes to folder "1" and the
        // next to "2".
        m_folder = m_dir.filePath(QString::number(++m_writes));
        // The path holds for the whole process, but only for QSettings objects made after this
        // call, so it must be set before the settings are read.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder);
        // QFile does not create missing folders, so the one for the program has to exist before
        // the file is opened.
        QDir(m_folder).mkpath(QStringLiteral("voxaline"));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is closed as it goes out of scope, which puts the text on disk before the
        // caller reads it.
        file.write(text);
    }
    // Follows the latest writing, so it names a real place only after write() has been called.
    QString path() const { return m_folder + QStringLiteral("/voxaline/voxaline.conf"); }

    QTemporaryDir m_dir;
    QString m_folder;
    int m_writes = 0;
};

QString describe(const ToneSettings &s)
{
    // The order is set, level, twist, tone length, pause, output. The values go to one arg() call,
    // which fills the places in one pass, so a "%" in a sink's name would not be taken for another
    // place.
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(toneSettingText(s, QStringLiteral("set")), toneSettingText(s, QStringLiteral("level")),
             toneSettingText(s, QStringLiteral("twist")),
             toneSettingText(s, QStringLiteral("toneMs")),
             toneSettingText(s, QStringLiteral("pauseMs")),
             toneSettingText(s, QStringLiteral("output")));
}

} // namespace

// Each line of [tones] as the program reads it: what it sets, or the line on
// stderr that names it, with the default kept.
TEST_F(ToneSettingsFile, EachSettingItsRangeAndItsRefusal)
{
    const char *defaults = "recorded -9 0 72.6 55 default";
    // Ranges are tried at both ends and just beyond: levels -40 and -7 are taken, -41 and -6.9
    // refused. "nan" has a row because Qt's number parsing accepts it, and "1,5" because QSettings
    // splits a value at a bare comma, yet the message must show it whole.
    const struct {
        const char *line;
        const char *settings;
        const char *problem; // the end of the line on stderr; null for none
    } rows[] = {
        {"", defaults, nullptr},
        {"set=standard", "standard -9 0 72.6 55 default", nullptr},
        {"set=Recorded", defaults, nullptr},
        {"set=loud", defaults,
         "[tones] set: \"loud\" is neither recorded nor standard; recorded is used"},
        {"level=-12.5", "recorded -12.5 0 72.6 55 default", nullptr},
        {"level=-40", "recorded -40 0 72.6 55 default", nullptr},
        {"level=-7", "recorded -7 0 72.6 55 default", nullptr},
        {"level=-6.9", defaults,
         "[tones] level: -6.9 is out of range (-40 to -7 dBFS); -9 is used"},
        {"level=-41", defaults, "[tones] level: -41 is out of range (-40 to -7 dBFS); -9 is used"},
        {"level=loud", defaults, "[tones] level: \"loud\" is not a number; -9 is used"},
        {"level=nan", defaults, "[tones] level: \"nan\" is not a number; -9 is used"},
        {"twist=2", "recorded -9 2 72.6 55 default", nullptr},
        {"twist=-6", "recorded -9 -6 72.6 55 default", nullptr},
        {"twist=6.5", defaults, "[tones] twist: 6.5 is out of range (-6 to 6 dB); 0 is used"},
        {"twist=1,5", defaults, "[tones] twist: \"1,5\" is not a number; 0 is used"},
        {"toneMs=40", "recorded -9 0 40 55 default", nullptr},
        {"toneMs=500", "recorded -9 0 500 55 default", nullptr},
        {"toneMs=39.9", defaults,
         "[tones] toneMs: 39.9 is out of range (40 to 500 ms); 72.6 is used"},
        {"toneMs=501", defaults,
         "[tones] toneMs: 501 is out of range (40 to 500 ms); 72.6 is used"},
        {"pauseMs=50", "recorded -9 0 72.6 50 default", nullptr},
        {"pauseMs=1000", "recorded -9 0 72.6 1000 default", nullptr},
        {"pauseMs=49", defaults, "[tones] pauseMs: 49 is out of range (50 to 1000 ms); 55 is used"},
        {"pauseMs=60.5", defaults, "[tones] pauseMs: 60.5 is not a whole number of ms; 55 is used"},
        {"output=desk_speaker", "recorded -9 0 72.6 55 desk_speaker", nullptr},
        {"output=default", defaults, nullptr},
        {"output=", defaults, nullptr},
        {"output=\"two words\"", defaults,
         "[tones] output: \"two words\" is not a sink's name; default is used"},
        {"volume=3", defaults, "[tones] unknown setting \"volume\"; it is left aside"},
    };
    for (const auto &row : rows) {
        // The [dialling] group stands in each file to show that its key is not reported as an
        // unknown tone setting.
        write(QByteArray("[dialling]\ninternationalPrefix=011\n\n[tones]\n") + row.line + "\n");
        // A new list for each row, so the count below covers that row's problems alone.
        QStringList problems;
        const ToneSettings settings = savedToneSettings(&problems);
        EXPECT_EQ(describe(settings).toStdString(), row.settings) << row.line;
        if (row.problem) {
            // Fatal, because the next check indexes the list and would read past the end of an
            // empty one.
            ASSERT_EQ(problems.size(), 1) << row.line;
            EXPECT_EQ(problems[0].toStdString(), (path() + ": " + row.problem).toStdString())
                << row.line;
        } else {
            EXPECT_TRUE(problems.isEmpty()) << row.line << ": " << qPrintable(problems.join('\n'));
        }
    }
    // A file with no [tones] group, or no file at all: every default, and
    // the keys' own recorded clips.
    write("[dialling]\ninternationalPrefix=011\n");
    EXPECT_EQ(savedToneSettings(), ToneSettings());
    QFile::remove(path());
    EXPECT_EQ(savedToneSettings(), ToneSettings());
    for (char symbol : std::string("123456789*0#"))
        EXPECT_EQ(toneClip(symbol, ToneSettings()), storedKeyClip(symbol)) << symbol;
    // Two empty clips would also compare equal above, so one size is pinned to show that there is
    // real data.
    EXPECT_EQ(storedKeyClip('5').size(), 844);
}

// What the settings window writes is read back the same, and the rest of
// the file (the prefix) stays.
TEST_F(ToneSettingsFile, WrittenSettingsReadBackBesideTheDiallingOnes)
{
    write("[dialling]\ninternationalPrefix=011\n");
    // Each field gets a value other than its default, such as 90 in place of 72.6 for toneMs, so a
    // field lost in writing would come back as the default and fail the comparison. The values
    // also lie within the accepted ranges, or reading would refuse them.
    ToneSettings chosen;
    chosen.set = ToneSettings::Set::Standard;
    chosen.levelDb = -12.5;
    chosen.twistDb = 1.5;
    chosen.toneMs = 90;
    chosen.pauseMs = 120;
    chosen.output = QStringLiteral("desk_speaker");
    ASSERT_TRUE(saveToneSettings(chosen));
    QStringList problems;
    EXPECT_EQ(savedToneSettings(&problems), chosen);
    EXPECT_TRUE(problems.isEmpty());
    // Read after the saving, so it would fail if the writer replaced the whole file with its own
    // group.
    EXPECT_EQ(internationalPrefix(), QStringLiteral("011"));
}

// The tone options of the command line: what each gives, over the settings
// file, and the refusals that name the option.
TEST_F(ToneSettingsFile, CommandLineOptionsOverTheFile)
{
    // Only three settings are given, so a result shows where each value came from: -20 and 80 from
    // the file, 72.6 and 0 from the defaults, and anything else from an option.
    write("[tones]\nset=standard\nlevel=-20\npauseMs=80\n");
    // The rows cover both spellings, "--level=-30" and "--level -10", and show that the last one
    // given wins. A value may itself begin with a dash, as "-12" and the "-" after --wav do.
    const struct {
        QStringList arguments;
        const char *result; // the settings, or the refusal
    } rows[] = {
        {{"5"}, "standard -20 0 72.6 80 default"},
        {{"--tones", "recorded", "5"}, "recorded -20 0 72.6 80 default"},
        {{"--tones=standard", "--level", "-12", "5"}, "standard -12 0 72.6 80 default"},
        {{"--level=-30", "--level", "-10", "5"}, "standard -10 0 72.6 80 default"},
        {{"--twist", "-2.5", "--tone-ms", "100", "--pause-ms", "200", "5"},
         "standard -20 -2.5 100 200 default"},
        {{"--output", "desk_speaker", "--wav", "-", "5"}, "standard -20 0 72.6 80 desk_speaker"},
        {{"--output=default"}, "standard -20 0 72.6 80 default"},
        {{"--tones", "loud"}, "The option --tones: \"loud\" is neither recorded nor standard"},
        {{"--level", "0", "5"}, "The option --level: 0 is out of range (-40 to -7 dBFS)"},
        {{"--twist=x"}, "The option --twist: \"x\" is not a number"},
        {{"--tone-ms", "30"}, "The option --tone-ms: 30 is out of range (40 to 500 ms)"},
        {{"--pause-ms", "2000"}, "The option --pause-ms: 2000 is out of range (50 to 1000 ms)"},
        {{"5", "--output"}, "The option --output needs a value"},
        {{"--tone"}, "Unknown option --tone"},
    };
    for (const auto &row : rows) {
        const CommandLine command = readCommandLine(row.arguments, readDialText);
        QString result = command.error;
        if (command.action != CommandLine::Refuse) {
            // Read anew for each row, so that one row's options do not carry over to the next.
            // With "--level -12" the file's -20 is loaded first and then replaced, while its pause
            // of 80 stays.
            ToneSettings settings = savedToneSettings();
            // A command line that was not refused must hold no value that is objected to here, so
            // the returned text has to be empty.
            EXPECT_TRUE(overrideToneSettings(settings, command.toneOptions).isEmpty());
            result = describe(settings);
        }
        EXPECT_EQ(result.toStdString(), row.result) << qPrintable(row.arguments.join(' '));
    }
    const QString help = usageText();
    // The help is searched for these exact words, so a change to an option's wording there has to
    // be made here as well.
    for (const char *option : {"--tones recorded|standard", "--level DB", "--twist DB",
                               "--tone-ms N", "--pause-ms N", "--output SINK"})
        EXPECT_TRUE(help.contains(QLatin1String(option))) << option;
}
