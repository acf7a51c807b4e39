#pragma once

#include <QByteArray>
#include <functional>

class TStream;

// What a persistent object is given in DefineProperties: the reader or the
// writer of a layout. A declared binary property is read from, or written to,
// a temporary memory stream standing at its start.
class TFiler {
public:
    using TStreamProc = std::function<void(TStream *)>;

    virtual ~TFiler();
    virtual void DefineBinaryProperty(const QByteArray &name, const TStreamProc &readData,
                                      const TStreamProc &writeData, bool hasData) = 0;
};
