#pragma once

#include "framework/core/Events.h"
#include "framework/core/Persistent.h"
#include "framework/graphics/Graphics.h"

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

class TStream;

// A picture held as the bytes of an icon file (one or more images) together
// with its decoded images. Stored in a window layout as the binary property
// "Data": the icon file bytes alone, with no length in front.
class TIcon : public QObject, public TPersistent {
    Q_OBJECT
public:
    explicit TIcon(QObject *parent = nullptr);
    ~TIcon() override;
    QObject *object() override { return this; }

    // Replaces the icon with the icon file that fills source from its
    // position to its end; no bytes make the icon empty. A malformed file
    // fails with EInvalidGraphic and leaves the icon as it was.
    void LoadFromStream(TStream *source);
    void SaveToStream(TStream *target) const;
    void LoadFromFile(const QString &fileName);
    void SaveToFile(const QString &fileName) const;
    void setData(const QByteArray &file);
    const QByteArray &data() const { return m_data; }
    void Clear();

    bool Empty() const { return m_data.isEmpty(); }
    // The size of the largest image.
    int Width() const { return image().width(); }
    int Height() const { return image().height(); }
    // The largest image (ARGB32, transparent where the mask says so); a null
    // image when empty.
    QImage image() const;
    // Every image of the file, in file order.
    const QList<QImage> &images() const { return m_images; }
    // All images as one icon, so that each size is drawn from the best one.
    QIcon toQIcon() const;

    // No source: empty. Another icon: a copy. Anything else fails.
    void Assign(TPersistent *source) override;
    void DefineProperties(TFiler *filer) override;
    // The read and write callbacks of the "Data" property.
    void ReadData(TStream *source);
    void WriteData(TStream *target) const;

    TNotifyEvent OnChange;

signals:
    void changed();

private:
    void Changed();

    QByteArray m_data;
    QList<QImage> m_images;
};
