#pragma once

#include "framework/core/Events.h"
#include "framework/core/Persistent.h"

#include <QObject>
#include <QString>
#include <memory>

class TMemoryStream;
class TStream;

// One complete WAV image held in memory byte for byte, as the sound output
// takes it. Stored in a window layout as the binary property "Data". The
// clip never looks inside its image.
class TWave : public QObject, public TPersistent {
    Q_OBJECT
public:
    TWave();
    ~TWave() override;
    QObject *object() override { return this; }

    // Replaces the image with the whole content of source, then Changed. A
    // source that yields fewer bytes than its size fails with "Stream read
    // error" and leaves the image as it was.
    void LoadFromStream(TStream *source);
    // Writes the image at target's position; changes nothing, notifies no one.
    void SaveToStream(TStream *target);
    virtual void LoadFromFile(const QString &fileName);
    virtual void SaveToFile(const QString &fileName);
    // The read and write callbacks of the "Data" property.
    virtual void ReadData(TStream *source);
    virtual void WriteData(TStream *target);

    // No source: Changed alone. A clip (itself included): share its image
    // store, no bytes copied, then Changed. Anything else fails.
    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;

    void Changed();
    // The image store; its bytes are the WAV image exactly.
    TMemoryStream *Stream() const { return m_store.get(); }

    // Set by every change, never cleared.
    bool Modified = false;
    TNotifyEvent OnChange;

private:
    // Shared by every clip assigned from this one, and kept as long as any
    // of them refers to it.
    std::shared_ptr<TMemoryStream> m_store;
};
