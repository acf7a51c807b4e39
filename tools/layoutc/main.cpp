// layoutc: compiles a text window layout into the binary form the program
// embeds, and prints a binary layout as text.
//
//   layoutc compile IN.txt OUT.bin [--base-dir DIR] [--depfile OUT.d]
//   layoutc print IN.bin

#include "framework/authoring/LayoutText.h"
#include "framework/core/Exceptions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>

namespace {

// Returns 2 so callers can pass it straight on as the exit status: 2 for a wrong command line, 1
// for a failed operation.
int usage()
{
    std::fputs("usage: layoutc compile IN.txt OUT.bin [--base-dir DIR] [--depfile OUT.d]\n"
               "       layoutc print IN.bin\n",
               stderr);
    return 2;
}

void fail(const QString &message)
{
    std::fprintf(stderr, "layoutc: %s\n", qPrintable(message));
}

bool readFile(const QString &path, QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        return false;
    }
    data = file.readAll();
    return true;
}

// Replaces the file only once all of it is written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    // The tests run left to right, so commit is reached only after every byte was accepted;
    // otherwise the unfinished temporary file is dropped and the old one stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

// Make syntax: spaces and '$' in names escaped.
QByteArray depfileName(const QString &path)
{
    QByteArray out;
    for (const char c : QFile::encodeName(path)) {
        if (c == ' ' || c == '#')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

int compile(const QStringList &args)
{
    if (args.size() < 2)
        return usage();
    const QString in = args[0], out = args[1];
    QString baseDir = QFileInfo(in).absolutePath(), depfile;
    for (qsizetype i = 2; i < args.size(); ++i) {
        // An option given last, without its value, fails the size test and ends in the usage
        // message.
        if (args[i] == QLatin1String("--base-dir") && i + 1 < args.size())
            baseDir = args[++i];
        else if (args[i] == QLatin1String("--depfile") && i + 1 < args.size())
            depfile = args[++i];
        else
            return usage();
    }
    QByteArray text;
    if (!readFile(in, text))
        return 1;
    QStringList assets;
    // The whole conversion is done before an output is opened, so an Exception thrown here reaches
    // main with the old files untouched.
    const QByteArray binary = layoutToBinary(layoutFromText(text, in, baseDir, &assets));
    assets.removeDuplicates();
    if (!writeFile(out, binary))
        return 1;
    if (!depfile.isEmpty()) {
        // The rule reads "OUT: IN asset asset", one prerequisite a line, each line but the last
        // ending in a backslash.
        QByteArray deps = depfileName(out) + ':';
        for (const QString &file : QStringList{QFileInfo(in).absoluteFilePath()} + assets)
            deps += " \\\n  " + depfileName(file);
        if (!writeFile(depfile, deps + '\n'))
            return 1;
    }
    return 0;
}

int print(const QStringList &args)
{
    if (args.size() != 1)
        return usage();
    QByteArray data;
    if (!readFile(args[0], data))
        return 1;
    // Declared outside the try block so that the handler can still report it.
    qint64 offset = 0;
    try {
        const QByteArray text = layoutToText(layoutFromBinary(data, &offset));
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    } catch (const EReadError &e) {
        // Caught here rather than in main because only here are the file name and the offset
        // known.
        fail(QStringLiteral("%1: %2 (at byte %3)").arg(args[0], e.Message()).arg(offset));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    if (args.isEmpty())
        return usage();
    // Taking the command off leaves args[0] as the first operand for compile and print.
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("compile"))
            return compile(args);
        if (command == QLatin1String("print"))
            return print(args);
    } catch (const Exception &e) {
        fail(e.Message());
        return 1;
    }
    // Reached for an unknown command.
    return usage();
}
