#pragma once

#include "framework/authoring/LayoutEncoder.h"
#include "framework/core/Filer.h"

#include <QByteArray>
#include <utility>
#include <vector>

class QObject;
struct QMetaObject;
class TComponent;
class TStream;

// Writes a component tree as a window layout (docs/layout-format.md), storing
// only what differs from a freshly made component of the same class, the way
// a form keeps only what its designer changed. For each component, in order:
// its published properties (base classes first), the published properties of
// the objects it holds (as dotted paths: Font.Name), the events bound to the
// root's handlers, then the binary values its DefineProperties declare (its
// own, then those of the objects it holds: Glyph.Data, Sound.Data), then the
// children it lists in GetChildren.
//
// The fresh component to compare with comes from the class registry (the
// nearest registered class up the component's class chain); with none, every
// stored published property is written. Such comparison components are made
// without an owner and deleted when the writer is.
class TWriter : public TFiler {
public:
    explicit TWriter(TStream *stream);
    ~TWriter() override;

    void WriteRootComponent(TComponent *root);

    void DefineBinaryProperty(const QByteArray &name, const TStreamProc &readData,
                              const TStreamProc &writeData, bool hasData) override;

private:
    void writeComponent(TComponent *component, int depth);
    void writeProperties(QObject *object, QObject *defaults, const QByteArray &prefix, int depth);
    void writeEvents(TComponent *component);
    void writeBinaryProperties(QObject *object, const QByteArray &prefix, int depth);
    QObject *defaultsFor(const QMetaObject *meta);

    LayoutEncoder m_out;
    TComponent *m_root = nullptr;
    QByteArray m_prefix; // path of the object whose DefineProperties runs
    std::vector<std::pair<const QMetaObject *, TComponent *>> m_defaults;
};

// The layout of root and everything below it.
QByteArray writeLayout(TComponent *root);
