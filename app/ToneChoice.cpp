/*
 * Keeps the user's tone settings between the settings file, the running program and the keys. Text
 * from the file or the command line goes through setToneSetting(), which names what it refuses.
 * useToneSettings() then makes the result the one shared copy and sets the gap and sink of the
 * sound output. The keys' clips are a separate step: useToneClips() must be called for them to
 * follow a change.
 */
#include "app/ToneChoice.h"

#include "app/KeypadDialler.h"
#include "app/WavFile.h"
#include "framework/core/MemoryStream.h"
#include "platform/SoundOutput.h"
#include "sound/Sndbtn.h"
#include "sound/StandardTones.h"

#include <QSettings>
#include <cstdio>

namespace {

const QString Group = QStringLiteral("tones");

// A static inside the function is made on the first call, so it is ready whenever it is asked for;
// until useToneSettings() it holds the defaults.
ToneSettings &inUse()
{
    static ToneSettings settings;
    return settings;
}

QSettings userSettings()
{
    return QSettings(QStringLiteral("voxaline"), QStringLiteral("voxaline"));
}

// A value as the file has it: QSettings reads "a,b" as a list.
QString valueText(const QVariant &value)
{
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(u',')
                                                    : value.toString();
}

void setClip(TSndBitBtn *key, const QByteArray &clip)
{
    if (!key || clip.isEmpty())
        return;
    TMemoryStream stream;
    stream.Write(clip.constData(), clip.size());
    // Writing leaves the position at the end of the stream, so it goes back for the key to read
    // the whole clip.
    stream.Seek(0, TSeekOrigin::soBeginning);
    key->Sound()->LoadFromStream(&stream);
}

} // namespace

ToneSettings savedToneSettings(QStringList *problems)
{
    ToneSettings settings;
    QSettings file = userSettings();
    file.beginGroup(Group);
    const ToneSettings defaults;
    for (const QString &name : file.childKeys()) {
        const QString error = setToneSetting(settings, name, valueText(file.value(name)));
        if (error.isEmpty() || !problems)
            continue;
        const QString fallback =
            toneSettingNames().contains(name)
                ? QStringLiteral("; %1 is used").arg(toneSettingText(defaults, name))
                : QStringLiteral("; it is left aside");
        problems->append(QStringLiteral("%1: [tones] %2%3").arg(file.fileName(), error, fallback));
    }
    // A key with a separator in its name, such as level\x=1, is read as a group "level", which
    // childKeys() does not list.
    for (const QString &group : file.childGroups()) {
        if (problems)
            problems->append(QStringLiteral("%1: [tones] unknown setting \"%2\"; it is left aside")
                                 .arg(file.fileName(), group));
    }
    return settings;
}

bool saveToneSettings(const ToneSettings &settings, QString *why)
{
    QSettings file = userSettings();
    file.beginGroup(Group);
    for (const QString &name : toneSettingNames())
        file.setValue(name, toneSettingText(settings, name));
    file.endGroup();
    // setValue() only changes values in memory; a failed write shows in status() after the sync.
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    if (why)
        *why = QStringLiteral("Cannot write %1").arg(file.fileName());
    return false;
}

QString overrideToneSettings(ToneSettings &settings,
                             const QList<QPair<QString, QString>> &overrides)
{
    // Worked on as a copy: if the first override is good and the second is refused, neither
    // reaches the caller's settings.
    ToneSettings changed = settings;
    for (const auto &[name, value] : overrides) {
        if (QString error = setToneSetting(changed, name, value); !error.isEmpty())
            return error;
    }
    settings = changed;
    return {};
}

void useToneSettings(const ToneSettings &settings)
{
    inUse() = settings;
    SoundOutput &output = SoundOutput::current();
    output.setGap(std::chrono::milliseconds(settings.pauseMs));
    // The server's default needs no word with it until a sink is named.
    static bool sinkNamed = false;
    // Once a sink has been named, an empty name must go through as well, or choosing the default
    // output again would leave the tones on the earlier sink.
    if (settings.output.isEmpty() && !sinkNamed)
        return;
    sinkNamed = true;
    output.setSink(settings.output.toStdString(), [](const std::string &sink) {
        std::fprintf(stderr,
                     "voxaline: the sound output \"%s\" is not there; the tones go to the "
                     "default output.\n",
                     sink.c_str());
    });
}

const ToneSettings &toneSettingsInUse()
{
    return inUse();
}

QByteArray toneClip(char symbol, const ToneSettings &settings)
{
    return settings.set == ToneSettings::Set::Standard ? standardToneClip(symbol, settings)
                                                       : storedKeyClip(symbol);
}

void useToneClips(const QList<TSndBitBtn *> &keypad, const QList<TSndBitBtn *> &twins,
                  const ToneSettings &settings)
{
    using Keys = KeypadDialler::Keys;
    // The place in the list decides the symbol: key 9 gets "*", key 10 "0" and key 11 "#". The
    // bound of 12 keeps the index within Symbols.
    for (qsizetype i = 0; i < keypad.size() && i < 12; ++i)
        setClip(keypad[i], toneClip(Keys::Symbols[i], settings));
    for (TSndBitBtn *twin : twins) {
        // A twin without a symbol gives 0, for which toneClip() is empty, and setClip() then
        // leaves the key's clip alone.
        if (twin)
            setClip(twin, toneClip(Keys::twinSymbol(twin), settings));
    }
}
