/*
 * Supplies the defaults for persistent objects. Assign hands the work to the source's AssignTo,
 * which ends in an error unless a class overrides one of the two.
 */
#include "framework/core/Persistent.h"
#include "framework/core/Exceptions.h"

#include <QMetaObject>
#include <QObject>

TPersistent::~TPersistent() = default;

QString TPersistent::ClassName() const
{
    // The name comes from Qt's meta-object, so a class without Q_OBJECT reports its nearest base
    // that has it.
    return QString::fromLatin1(object()->metaObject()->className());
}

void TPersistent::Assign(TPersistent *source)
{
    if (source)
        source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent *dest)
{
    // Raised on the destination so that the message names the source first.
    dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent *source)
{
    const QString sourceName = source ? source->ClassName() : QStringLiteral("nil");
    throw EConvertError(formatMessage(Msg::AssignError, {sourceName, ClassName()}));
}

void TPersistent::DefineProperties(TFiler *) {}

bool TPersistent::storesPartWhole(const char *) const
{
    return false;
}

bool TPersistent::isPropertyStored(const char *) const
{
    return true;
}

TPersistent *asPersistent(QObject *object)
{
    return dynamic_cast<TPersistent *>(object);
}
