#pragma once

#include "framework/core/Stream.h"

#include <QString>

enum TFileMode : unsigned {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmCreate = 0xFF00, // create, replacing any file of that name; read and write
};

// A stream over a file. The file is closed when the stream is destroyed.
class TFileStream : public TStream {
public:
    TFileStream(const QString &fileName, unsigned mode);
    ~TFileStream() override;

    int64_t Read(void *buffer, int64_t count) override;
    int64_t Write(const void *buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;
    const QString &FileName() const { return m_fileName; }

private:
    QString m_fileName;
    int m_fd = -1;
};
