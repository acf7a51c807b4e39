/*
 * Turns the argument list into one CommandLine: an action with its flags, the steps to dial and
 * the checked tone options, or a refusal with its reason. One pass gathers the options and the
 * words of the number; which of them go together is checked after it, so that their order does not
 * matter there. The number is read last, through the caller's readNumber, so a combination refused
 * before that never reaches it. Qt's own options are stepped over and not reported.
 */
#include "app/CommandLine.h"
#include "app/Autostart.h"
#include "sound/ToneSettings.h"

#include <QFile>

namespace {

// Qt's own options, which its application object takes out of the
// arguments: those that take a value, and those that do not.
const QStringList qtOptionsWithValue = {
    "platform",        "platformpluginpath",
    "platformtheme",   "plugin",
    "qwindowgeometry", "qwindowicon",
    "qwindowtitle",    "display",
    "geometry",        "name",
    "title",           "style",
    "stylesheet",      "session",
};
// Kept without dashes, as qtOptionName() compares them after stripping one or two.
const QStringList qtFlags = {"reverse", "sync", "nograb", "dograb", "widgetcount"};

// The name of a Qt option ("-platform" or "--platform", "-style=x"), or an
// empty string.
QString qtOptionName(const QString &argument)
{
    // Both "--platform" and "-platform" become "platform"; the next line cuts "style=x" down to
    // "style".
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.section(u'=', 0, 0);
    return qtOptionsWithValue.contains(name) || qtFlags.contains(name) ||
                   name == QLatin1String("qmljsdebugger")
               ? name
               : QString();
}

// The tone options and the settings they give.
struct ToneOption {
    // As typed, with its dashes.
    const char *option;
    // The name setToneSetting() knows it by, which is also what goes into toneOptions.
    const char *setting;
};
// A row here is all the parsing needs for a further tone option; its value is checked by
// setToneSetting().
constexpr ToneOption ToneOptions[] = {
    {"--tones", "set"},      {"--level", "level"},      {"--twist", "twist"},
    {"--tone-ms", "toneMs"}, {"--pause-ms", "pauseMs"}, {"--output", "output"},
};

// The tone option the argument is ("--level" or "--level=-12"), or null.
const ToneOption *toneOption(const QString &argument)
{
    // Cutting at the first "=" leaves "--level" of "--level=-12". The whole name must match, so
    // shortened names are not taken.
    const QString name = argument.section(u'=', 0, 0);
    for (const ToneOption &option : ToneOptions) {
        if (name == QLatin1String(option.option))
            return &option;
    }
    return nullptr;
}

CommandLine refuse(const QString &error)
{
    // Starts from a fresh CommandLine, so that nothing read before the error travels with the
    // refusal.
    CommandLine command;
    command.action = CommandLine::Refuse;
    command.error = error;
    return command;
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments,
                            const std::function<DialString(const QString &)> &readNumber,
                            const QByteArrayList &rawArguments)
{
    CommandLine command;
    QStringList number;
    bool wav = false;
    bool setAutostart = false;
    bool unload = false;
    qsizetype wavArgument = -1; // which argument names the file, from where
    // How many leading bytes of that argument are not the name: 0 for "--wav FILE", 6 for
    // "--wav=FILE". A later --wav replaces the earlier file, index and offset together.
    qsizetype wavFrom = 0;
    // Cleared by "--", after which every argument belongs to the number. Without it "-5" is
    // refused as an unknown option.
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // A lone "-" is part of the number, so that 555 - 0100 can be given without quotes.
        if (!options || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            number.append(arg);
        } else if (arg == QLatin1String("--")) {
            options = false;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // Returns on the spot: wrong arguments before this one have been refused already,
            // those after it are not looked at.
            command.action = CommandLine::Help;
            return command;
        } else if (arg == QLatin1String("--version")) {
            command.action = CommandLine::Version;
            return command;
        } else if (arg == QLatin1String("--show")) {
            command.show = true;
        } else if (arg == QLatin1String("--unload")) {
            unload = true;
        } else if (arg == QLatin1String("--wav")) {
            if (i + 1 == arguments.size())
                return refuse(QStringLiteral("The option --wav needs a file name"));
            wav = true;
            // The next argument is the file name whatever it looks like, so "-" for standard
            // output gets through, and so would a name that starts with dashes.
            wavArgument = ++i;
            wavFrom = 0;
            command.wavFile = arguments[i];
        } else if (arg.startsWith(QLatin1String("--wav="))) {
            wav = true;
            wavArgument = i;
            // "--wav=" is six ASCII characters, hence also six bytes in the raw argument.
            wavFrom = 6;
            command.wavFile = arg.mid(6);
        } else if (arg == QLatin1String("--autostart") ||
                   arg.startsWith(QLatin1String("--autostart="))) {
            // The value stands after the "=" or in the next argument, which is then used up. With
            // neither, the empty value fails the test below.
            const QString value = arg.contains(u'=')         ? arg.section(u'=', 1)
                                  : i + 1 < arguments.size() ? arguments[++i]
                                                             : QString();
            if (value != QLatin1String("on") && value != QLatin1String("off"))
                return refuse(QStringLiteral("The option --autostart takes on or off"));
            setAutostart = true;
            command.autostart = value == QLatin1String("on");
        } else if (arg == QLatin1String(AtLoginOption)) {
            command.atLogin = true;
        } else if (arg == QLatin1String("--settings")) {
            // Only a flag: the action stays Start.
            command.settings = true;
        } else if (const ToneOption *tone = toneOption(arg)) {
            const QString option = QLatin1String(tone->option);
            QString value;
            // Only the first "=" separates, so "--output=a=b" gives the value "a=b". A value in
            // the next argument may begin with a dash, as in "--level -12".
            if (arg.contains(u'='))
                value = arg.section(u'=', 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return refuse(QStringLiteral("The option %1 needs a value").arg(option));
            // A scratch object that only serves to have the value checked; the text itself is
            // handed on, to be applied over the user's settings.
            ToneSettings check;
            // The message's part up to the first ": " is dropped, as the option's name is put in
            // its place.
            if (const QString error = setToneSetting(check, QLatin1String(tone->setting), value);
                !error.isEmpty())
                return refuse(QStringLiteral("The option %1: %2")
                                  .arg(option, error.section(QLatin1String(": "), 1)));
            // Repeated options are all kept, in the order given.
            command.toneOptions.append({QLatin1String(tone->setting), value});
        } else if (const QString name = qtOptionName(arg); !name.isEmpty()) {
            // Its value too, unless given with "=".
            if (qtOptionsWithValue.contains(name) && !arg.contains(u'='))
                ++i;
        } else {
            return refuse(QStringLiteral("Unknown option %1").arg(quotedArgument(arg)));
        }
    }
    // Ending the running copy goes with nothing that would start one.
    if (unload && (wav || command.show || !number.isEmpty()))
        return refuse(QStringLiteral("The option --unload takes no number and no other option"));
    // Returns before any number is read; the test above has made sure there is none.
    if (unload) {
        command.action = CommandLine::Unload;
        return command;
    }
    if (wav && command.show)
        return refuse(
            QStringLiteral("The option --wav shows no window: --show does not go with it"));
    // Reached with "--wav=" or an empty argument as the name; a missing argument was refused in
    // the loop.
    if (wav && command.wavFile.isEmpty())
        return refuse(QStringLiteral("The option --wav needs a file name"));
    if (wav && number.isEmpty())
        return refuse(QStringLiteral("The option --wav needs a number to write"));
    if (command.settings && (wav || !number.isEmpty()))
        return refuse(QStringLiteral("The option --settings takes no number and no --wav"));
    // Decided after the loop, so that a number standing behind the option is noticed as well.
    if (setAutostart) {
        if (wav || !number.isEmpty())
            return refuse(QStringLiteral("The option --autostart takes no number"));
        command.action = CommandLine::SetAutostart;
        return command;
    }
    if (!number.isEmpty()) {
        // The words 555 and 0100 become "555 0100", read as one text and quoted whole if it is
        // refused.
        const QString text = number.join(u' ');
        const DialString read = readNumber(text);
        if (!read.ok())
            return refuse(
                QStringLiteral("Cannot dial \"%1\": %2").arg(quotedArgument(text), read.error));
        command.steps = read.steps;
    }
    // Set only now, when the number has been read, so WriteWav comes with steps that passed
    // readNumber.
    if (wav) {
        command.action = CommandLine::WriteWav;
        // wavArgument is an index into arguments, so it fits rawArguments only when both lists
        // have the same length. Otherwise the name is encoded from the decoded text. For
        // "--wav=out.wav" the six leading bytes are skipped and "out.wav" remains.
        command.wavPath = rawArguments.size() == arguments.size()
                              ? rawArguments[wavArgument].mid(wavFrom)
                              : QFile::encodeName(command.wavFile);
    }
    // Where nothing above chose an action this is Start, with or without steps.
    return command;
}

QString quotedArgument(const QString &argument)
{
    if (argument.size() <= QuoteLength)
        return argument;
    // Leaves room for the ellipsis: of 61 characters the first 59 are kept, which makes 60 with
    // it.
    QString shown = argument.left(QuoteLength - 1);
    // The cut may fall inside a surrogate pair. The half left over is no character by itself, so
    // it goes too and the result is one shorter.
    if (shown.back().isHighSurrogate())
        shown.chop(1);
    return shown + QChar(0x2026);
}

QString usageText()
{
    // Written out by hand, including the ranges, the defaults and --at-login, which the code has
    // as AtLoginOption. A change to an option above has to be repeated here.
    return QStringLiteral(
        "Usage: voxaline [--show] [NUMBER]\n"
        "       voxaline --unload\n"
        "       voxaline --wav FILE NUMBER\n"
        "       voxaline --autostart on|off\n"
        "       voxaline --settings\n"
        "Dials a telephone by sound: a keypad window in the system tray whose keys play\n"
        "their DTMF tones. With a NUMBER, the keypad dials it: in the copy that runs\n"
        "already, if there is one.\n"
        "\n"
        "NUMBER is written as people write numbers, or as a tel: link:\n"
        "  digits, * and #        the keys\n"
        "  letters                in words, the digit whose key carries them (1-800-FLOWERS)\n"
        "  blanks - . ( ) /       ignored\n"
        "  , or p                 a pause of 2 seconds\n"
        "  + at the start         the international prefix: 00, or what is set as\n"
        "                         internationalPrefix in the group [dialling] of\n"
        "                         ~/.config/voxaline/voxaline.conf\n"
        "  tel:+1-555-0100;ext=7  a tel: link; the extension is dialled after a pause\n"
        "\n"
        "Options:\n"
        "  --show       bring the keypad to the front with the focus, even when it is\n"
        "               hidden to the tray (a start without it leaves a keypad hidden\n"
        "               to the tray where it is); the desktop's menu entry starts this\n"
        "  --unload     end the running copy, as \"Unload Voxaline\" in its tray menu\n"
        "               does, and wait until it has ended\n"
        "  --wav FILE   write the NUMBER's tones to FILE as a WAV file (- for standard\n"
        "               output) and end; shows no window and plays nothing. A regular\n"
        "               file is replaced only once complete; a device, FIFO or socket\n"
        "               is written as it is\n"
        "  --autostart on|off\n"
        "               start Voxaline when the user logs in, or no longer (writes or\n"
        "               removes ~/.config/autostart/voxaline.desktop) and end; with\n"
        "               hidden=true in the group [startup] of voxaline.conf, such a\n"
        "               start keeps the keypad hidden in the tray\n"
        "  --at-login   start as at login (the autostart entry's option)\n"
        "  --settings   open the settings window (Ctrl+, in the keypad window), in the\n"
        "               copy that runs already if there is one\n"
        "  -h, --help   show this help and end\n"
        "  --version    show the version line and end\n"
        "\n"
        "Tones, for this run or WAV file (a copy that runs already keeps its own); the\n"
        "same settings, by the names in brackets, in the group [tones] of the file above:\n"
        "  --tones recorded|standard  each key's own recorded clip (the default), or\n"
        "                             tones made at the standard frequencies [set]\n"
        "  --level DB     standard: dBFS of each tone, -40 to -7 (-9) [level]\n"
        "  --twist DB     standard: dB of the high tone over the low, -6 to 6 (0) [twist]\n"
        "  --tone-ms N    standard: how long a tone lasts, 40 to 500 ms (72.6) [toneMs]\n"
        "  --pause-ms N   the silence between two tones, 50 to 1000 ms (55) [pauseMs]\n"
        "  --output SINK  the sound server's sink to play on, by its name (the\n"
        "                 server's default) [output]\n"
        "\n"
        "Exit status: 0 when done (for --unload also when no copy runs); 1 when the WAV\n"
        "file or the autostart entry cannot be written, when there is no display to\n"
        "show the keypad on, or when the running copy did not answer --unload or did\n"
        "not end; 2 when the arguments or the NUMBER cannot be used.\n");
}

QString versionLine()
{
    // The first line of the About window's text.
    return QStringLiteral("Voxaline  version 1.5  for Windows'95");
}
