/*
 * Reads numbers with the user's prefix, hands out the key clips stored in the TfrmMain layout
 * resource, and writes a number's tones as a WAV file. The clips are parsed out of the resource
 * once and kept by symbol. writeDialWav() builds the complete image in memory before it touches
 * the target, so steps that give no tones leave an existing file alone.
 */
#include "app/Dialling.h"

#include "app/ToneChoice.h"
#include "framework/core/Exceptions.h"
#include "framework/layout/LayoutText.h"
#include "framework/layout/Reader.h"
#include "sound/DialTones.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSettings>
#include <cstdio>

namespace {

// The keypad's clips by symbol, found as typing finds its keys: by the
// mnemonic in the captions of the twins ("&5").
QHash<char, QByteArray> readStoredClips()
{
    QHash<char, QByteArray> clips;
    QFile file(layoutResourcePath(QStringLiteral("TfrmMain")));
    if (!file.open(QIODevice::ReadOnly))
        return clips;
    LayoutNode root;
    try {
        root = layoutFromBinary(file.readAll());
    } catch (const Exception &) {
        // A resource that cannot be parsed gives an empty table, like one that cannot be opened;
        // callers then get empty clips and no error.
        return clips;
    }
    // A list serves as the stack for walking the tree. Its pointers lead into root, which must
    // stay unchanged until the walk ends.
    QList<const LayoutNode *> nodes{&root};
    while (!nodes.isEmpty()) {
        const LayoutNode *node = nodes.takeLast();
        for (const LayoutNode &child : node->children)
            nodes.append(&child);
        QByteArray caption;
        QByteArray sound;
        for (const LayoutProperty &property : node->properties) {
            if (property.name == "Caption")
                caption = property.value.bytes;
            else if (property.name == "Sound.Data")
                sound = property.value.bytes;
        }
        // Exactly "&" and one symbol: "&5" files its sound under '5', while longer captions and
        // nodes without sound are skipped.
        if (caption.size() == 2 && caption[0] == '&' && !sound.isEmpty())
            clips.insert(caption[1], sound);
    }
    return clips;
}

} // namespace

QString internationalPrefix()
{
    const QSettings settings(QStringLiteral("voxaline"), QStringLiteral("voxaline"));
    return settings
        .value(QStringLiteral("dialling/internationalPrefix"),
               QString::fromLatin1(DefaultInternationalPrefix))
        .toString();
}

DialString readDialText(const QString &text)
{
    return parseDialText(text, internationalPrefix());
}

QByteArray storedKeyClip(char symbol)
{
    // Filled at the first call and kept for the whole run. An unknown symbol gives an empty array.
    static const QHash<char, QByteArray> clips = readStoredClips();
    return clips.value(symbol);
}

QString writeDialWav(const QString &fileName, const QList<DialStep> &steps,
                     const ToneSettings &settings)
{
    const DialTones tones = dialTonesImage(
        steps, [&](char symbol) { return toneClip(symbol, settings); },
        std::chrono::milliseconds(settings.pauseMs));
    if (!tones.ok())
        return tones.error;
    if (fileName == QLatin1String("-")) {
        // Output is buffered, so an error may show only at the flush; both are checked.
        if (std::fwrite(tones.image.constData(), 1, std::size_t(tones.image.size()), stdout) !=
                std::size_t(tones.image.size()) ||
            std::fflush(stdout) != 0)
            return QStringLiteral("Cannot write to standard output");
        return {};
    }
    // The whole file or none: a file of that name is replaced only once
    // the new one is complete.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(tones.image) != tones.image.size() ||
        !file.commit())
        return QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString());
    return {};
}
