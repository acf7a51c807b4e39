#pragma once

#include "framework/core/Events.h"
#include "framework/core/Persistent.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class TStream;

// A picture held as the bytes of its file together with the images decoded
// from them. The bytes are kept exactly as loaded, so saving gives back the
// same file. Stored in a window layout as the binary property "Data"; by
// default its value is the file bytes alone.
class TPictureFile : public QObject, public TPersistent {
    Q_OBJECT
public:
    // What tells one kind of picture file from another.
    struct Format {
        // With one %s for what is wrong; carried by EInvalidGraphic.
        const char *invalidMessage;
        // A file claiming more is refused as damaged.
        int64_t maxFileSize;
        // The images of a complete file; throws EInvalidGraphic.
        QList<QImage> (*decode)(const QByteArray &file);
    };

    ~TPictureFile() override;
    QObject *object() override { return this; }

    // Replaces the picture with the file that fills source from its position
    // to its end; no bytes make the picture empty. A malformed file fails
    // with EInvalidGraphic and leaves the picture as it was.
    void LoadFromStream(TStream *source);
    // Writes the file bytes at target's position.
    void SaveToStream(TStream *target) const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    // The same as LoadFromStream, from bytes in memory.
    void setData(const QByteArray &file);
    const QByteArray &data() const { return m_data; }
    void Clear();

    bool Empty() const { return m_data.isEmpty(); }
    // Every image of the file, in file order.
    const QList<QImage> &images() const { return m_images; }

    // No source: empty. A picture of the same kind: a copy of it. Anything
    // else fails with EConvertError.
    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;
    // The read and write callbacks of the "Data" property.
    virtual void ReadData(TStream *source);
    virtual void WriteData(TStream *target) const;

    // Runs after every change of the picture.
    TNotifyEvent OnChange;

signals:
    void changed();

protected:
    TPictureFile(const Format &format, QObject *parent);

private:
    void Changed();

    const Format &m_format;
    QByteArray m_data;
    QList<QImage> m_images;
};
