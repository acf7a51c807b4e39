#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <functional>

class TComponent;

// Component classes that a layout may name, created by class name.
struct TComponentClass {
    QByteArray name;
    const QMetaObject *metaObject = nullptr;
    std::function<TComponent *(TComponent *owner)> create;
};

void registerComponentClass(TComponentClass cls);
// Case-insensitive; null when the class is not registered.
const TComponentClass *findComponentClass(const QByteArray &name);
// EClassNotFound ("Class %s not found") when the class is not registered.
const TComponentClass &getComponentClass(const QByteArray &name);

template <class T> void RegisterClass()
{
    registerComponentClass({QByteArray(T::staticMetaObject.className()), &T::staticMetaObject,
                            [](TComponent *owner) -> TComponent * { return new T(owner); }});
}

template <class... T> void RegisterClasses()
{
    (RegisterClass<T>(), ...);
}

// Registers a library's component classes when the program loads, in a file
// of their own; `anchor` is the name the library's CMakeLists gives the
// linker (voxaline_register_classes) so that the file is linked although
// nothing refers to it.
#define VOX_REGISTER_CLASSES(anchor, ...)                                                          \
    extern "C" const bool anchor;                                                                  \
    const bool anchor = (RegisterClasses<__VA_ARGS__>(), true)
