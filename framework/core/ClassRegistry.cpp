/*
 * Keeps one program-wide list of component classes and finds them by name, ignoring case.
 * Registering a known name replaces its entry.
 */
#include "framework/core/ClassRegistry.h"
#include "framework/core/Exceptions.h"

#include <vector>

namespace {
std::vector<TComponentClass> &registry()
{
    // Built on first use, so registrations that run during static initialisation find it ready.
    static std::vector<TComponentClass> classes;
    return classes;
}
} // namespace

void registerComponentClass(TComponentClass cls)
{
    for (TComponentClass &c : registry()) {
        if (qstricmp(c.name.constData(), cls.name.constData()) == 0) {
            c = std::move(cls);
            return;
        }
    }
    registry().push_back(std::move(cls));
}

const TComponentClass *findComponentClass(const QByteArray &name)
{
    for (const TComponentClass &c : registry())
        if (qstricmp(c.name.constData(), name.constData()) == 0)
            return &c;
    return nullptr;
}

const TComponentClass &getComponentClass(const QByteArray &name)
{
    if (const TComponentClass *c = findComponentClass(name))
        return *c;
    throw EClassNotFound(formatMessage(Msg::ClassNotFound, {QString::fromLatin1(name)}));
}
