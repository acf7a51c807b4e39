#pragma once

#include "framework/core/Filer.h"
#include "framework/layout/LayoutFormat.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class QObject;
class TComponent;
class TStream;

// Reads a stored window layout (docs/layout-format.md) into an existing root
// component, usually a form: the root's name and properties, then every
// component below it, created by class name and owned by the root.
//
// Components keep csLoading | csReading while their record is read; once the
// whole layout is in, Loaded runs on the root and then on each created
// component, in creation order. Failures are exceptions of Exceptions.h; the
// components created up to then stay owned by the root, not loaded.
class TReader : public TFiler {
public:
    // Reads from the stream's position up to its end, never further.
    explicit TReader(TStream *stream);
    ~TReader() override;

    void ReadRootComponent(TComponent *root);

    // Called back by DefineProperties while a property that no published
    // property takes is being looked for.
    void DefineBinaryProperty(const QByteArray &name, const TStreamProc &readData,
                              const TStreamProc &writeData, bool hasData) override;

private:
    void readChildren(TComponent *parent, int depth);
    void readProperties(TComponent *component);
    void readProperty(TComponent *component, const QByteArray &path);
    void readEvent(TComponent *component, const QByteArray &name);
    void setReference(TComponent *component);
    [[noreturn]] void failUnknown(const QByteArray &path);
    void endReading();

    LayoutDecoder m_in;
    TComponent *m_root = nullptr;
    QList<QPointer<QObject>> m_created;   // the root first
    const QByteArray *m_wanted = nullptr; // the binary property being looked for
    bool m_claimed = false;
};

// Reads a whole layout held in memory into root.
void readLayout(TComponent *root, const QByteArray &layout);

// Where a layout embedded by voxaline_compile_layout(... NAME name) lives.
QString layoutResourcePath(const QString &name);
// Reads the embedded layout of that name into root; false, with nothing
// read, when the program holds no such layout.
bool readLayoutResource(TComponent *root, const QString &name);
