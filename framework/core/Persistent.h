#pragma once

#include <QString>

class QObject;
class TFiler;

// Qt allows one QObject base per class, and controls already have theirs from
// the widget they wrap. So the framework's persistent and component behaviour
// are mixins: every concrete class derives from a QObject (or a widget) first,
// then from TPersistent, and says which QObject it is.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent &) = delete;
    TPersistent &operator=(const TPersistent &) = delete;
    virtual ~TPersistent();

    // The QObject that carries this object's published (Q_PROPERTY) values.
    virtual QObject *object() = 0;
    const QObject *object() const { return const_cast<TPersistent *>(this)->object(); }
    QString ClassName() const;

    // Takes over the value of source. The inherited rule asks the source to
    // assign itself (AssignTo); with no source, or no taker, it fails with
    // "Cannot assign a %s to a %s".
    virtual void Assign(TPersistent *source);
    // Declares values that are stored in a layout without being published
    // properties. Declares nothing here.
    virtual void DefineProperties(TFiler *filer);
    // Whether a layout stores every value of the owned object property
    // `name`, rather than only those that differ from a new object's: the
    // case where the part's values did not start from its defaults.
    virtual bool storesPartWhole(const char *name) const;
    // Whether a layout stores the published property `name` at all (for
    // values the object derives itself in some states).
    virtual bool isPropertyStored(const char *name) const;

protected:
    virtual void AssignTo(TPersistent *dest);
    [[noreturn]] void AssignError(TPersistent *source);
};

// The TPersistent side of a QObject, or null.
TPersistent *asPersistent(QObject *object);
