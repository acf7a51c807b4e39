/*
 * Turns the tone settings into text and back, one at a time by name. Setting a value checks the
 * text first and stores it last, so a refused value leaves the settings untouched; the returned
 * string is the reason, and an empty one means success. The texts written for the current settings
 * use the same words and units that are read.
 */
#include "sound/ToneSettings.h"

#include <cmath>

namespace {

// A number within range, or why not.
QString readNumber(const QString &name, const QString &value, ToneRange range, const char *unit,
                   double &number)
{
    bool ok = false;
    const double read = value.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(read))
        return QStringLiteral("%1: \"%2\" is not a number").arg(name, value);
    // Both ends belong to the range: a level of -7 is taken, -6.9 is refused.
    if (read < range.low || read > range.high)
        return QStringLiteral("%1: %2 is out of range (%3 to %4 %5)")
            .arg(name, value.trimmed())
            .arg(range.low)
            .arg(range.high)
            .arg(QLatin1String(unit));
    number = read;
    return {};
}

} // namespace

// A name added here also needs a branch in setToneSetting, which otherwise calls it unknown, and
// in toneSettingText, which otherwise gives an empty text.
QStringList toneSettingNames()
{
    return {QStringLiteral("set"),    QStringLiteral("level"),   QStringLiteral("twist"),
            QStringLiteral("toneMs"), QStringLiteral("pauseMs"), QStringLiteral("output")};
}

QString setToneSetting(ToneSettings &settings, const QString &name, const QString &value)
{
    double number = 0;
    // Setting names must match exactly, while the value may be in any case and have blanks around
    // it.
    if (name == QLatin1String("set")) {
        const QString set = value.trimmed().toLower();
        if (set == QLatin1String("recorded"))
            settings.set = ToneSettings::Set::Recorded;
        else if (set == QLatin1String("standard"))
            settings.set = ToneSettings::Set::Standard;
        else
            return QStringLiteral("set: \"%1\" is neither recorded nor standard").arg(value);
        return {};
    }
    // The settings that take any number in their range.
    static const struct {
        const char *name;
        ToneRange range;
        const char *unit;
        double ToneSettings::*member;
    } numbers[] = {
        {"level", LevelRange, "dBFS", &ToneSettings::levelDb},
        {"twist", TwistRange, "dB", &ToneSettings::twistDb},
        {"toneMs", ToneMsRange, "ms", &ToneSettings::toneMs},
    };
    // A further setting held as a double needs only a row in the table to be read; the member
    // pointer says where its number goes.
    for (const auto &setting : numbers) {
        if (name != QLatin1String(setting.name))
            continue;
        QString error = readNumber(name, value, setting.range, setting.unit, number);
        if (error.isEmpty())
            settings.*setting.member = number;
        return error;
    }
    // Kept out of the table because its field is an int and the table's member pointers are to
    // doubles.
    if (name == QLatin1String("pauseMs")) {
        QString error = readNumber(name, value, PauseMsRange, "ms", number);
        // The value is compared, not its spelling: "250.5" is refused, but "2.5e2" passes as 250.
        // The conversion to int below therefore loses nothing.
        if (error.isEmpty() && number != std::floor(number))
            error = QStringLiteral("pauseMs: %1 is not a whole number of ms").arg(value.trimmed());
        if (error.isEmpty())
            settings.pauseMs = int(number);
        return error;
    }
    if (name == QLatin1String("output")) {
        // A sink's name is one word; "default" (or nothing) is the server's.
        const QString sink = value.trimmed();
        if (sink.contains(QChar(u' ')) || sink.contains(QChar(u'\t')))
            return QStringLiteral("output: \"%1\" is not a sink's name").arg(value);
        // The server's default is held as an empty string, whether the text was blank or
        // "default". The word is matched in lower case only, so "Default" is kept as a sink's
        // name.
        settings.output = sink == QLatin1String("default") ? QString() : sink;
        return {};
    }
    return QStringLiteral("unknown setting \"%1\"").arg(name);
}

QString toneSettingText(const ToneSettings &settings, const QString &name)
{
    if (name == QLatin1String("set"))
        return settings.set == ToneSettings::Set::Standard ? QStringLiteral("standard")
                                                           : QStringLiteral("recorded");
    if (name == QLatin1String("level"))
        return QString::number(settings.levelDb);
    if (name == QLatin1String("twist"))
        return QString::number(settings.twistDb);
    if (name == QLatin1String("toneMs"))
        return QString::number(settings.toneMs);
    if (name == QLatin1String("pauseMs"))
        return QString::number(settings.pauseMs);
    // The empty name is written as a word that setToneSetting turns back into the empty name.
    if (name == QLatin1String("output"))
        return settings.output.isEmpty() ? QStringLiteral("default") : settings.output;
    return {};
}
