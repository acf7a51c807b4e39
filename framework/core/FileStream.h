#pragma once

#include "framework/core/Stream.h"

#include <QFile>
#include <QString>

enum TFileMode : unsigned {
    fmOpenRead = 0x0000, // an existing file, for reading only
    fmCreate = 0xFF00,   // create, replacing any file of that name; read and write
};

// A stream over a file, on QFile (unbuffered, so that a failed write is told
// by the write that failed). The file is closed when the stream is destroyed.
class TFileStream : public TStream {
public:
    TFileStream(const QString &fileName, unsigned mode);
    ~TFileStream() override;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return m_file.size(); }
    void SetSize(int64_t newSize) override;
    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
    QFile m_file;
};
