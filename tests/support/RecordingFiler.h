#pragma once

#include "framework/core/Filer.h"

#include <QByteArray>

// Records what an object declares to a layout reader or writer through
// DefineProperties: the last binary property, and how many there were.
struct RecordingFiler : TFiler {
    void DefineBinaryProperty(const QByteArray &n, const TStreamProc &r, const TStreamProc &w,
                              bool has) override
    {
        name = n;
        read = r;
        write = w;
        hasData = has;
        ++calls;
    }
    QByteArray name;
    TStreamProc read, write;
    bool hasData = false;
    int calls = 0;
};
