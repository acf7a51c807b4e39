/*
 * Checks memory and file streams through the calls they share: writing, reading, seeking and
 * resizing. The memory tests pin down the difference between Read, which returns a short count,
 * and ReadBuffer, which throws when it cannot deliver everything. The file tests write into a
 * temporary directory that is removed with its QTemporaryDir, and compare exact error messages.
 */
#include "framework/core/Exceptions.h"
#include "framework/core/FileStream.h"
#include "framework/core/MemoryStream.h"

#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

TEST(MemoryStream, EmptyHoldsNoBuffer)
{
    TMemoryStream s;
    EXPECT_EQ(s.Size(), 0);
    EXPECT_EQ(s.Memory(), nullptr);
    s.WriteBuffer("abc", 3);
    EXPECT_NE(s.Memory(), nullptr);
    // Shrinking to nothing releases the buffer and pulls the position back from 3 to 0.
    s.SetSize(0);
    EXPECT_EQ(s.Memory(), nullptr);
    EXPECT_EQ(s.Position(), 0);
}

TEST(MemoryStream, WriteReadSeekAndGrow)
{
    TMemoryStream s;
    std::vector<char> big(20000);
    // The pattern repeats every 256 bytes and the blocks are 1000 long, so neighbouring blocks
    // differ and one written to the wrong place would show.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7);
    for (size_t i = 0; i < big.size(); i += 1000)
        s.WriteBuffer(big.data() + i, 1000);
    EXPECT_EQ(s.Size(), 20000);
    EXPECT_EQ(s.Position(), 20000);
    EXPECT_EQ(std::memcmp(s.Memory(), big.data(), big.size()), 0);

    s.SetPosition(19998);
    char tail[4] = {};
    // Only 20000 - 19998 = 2 bytes are left. The read moves the position to the end, so it is set
    // again before ReadBuffer.
    EXPECT_EQ(s.Read(tail, 4), 2); // Read says how far it got
    s.SetPosition(19998);
    EXPECT_THROW(s.ReadBuffer(tail, 4), EReadError);
    s.SetPosition(-5);
    EXPECT_EQ(s.Read(tail, 4), 0) << "a position before the start reads nothing";
    s.SetPosition(0);
    s.ReadBuffer(tail, 0); // a count of 0 reads nothing and does not fail
}

TEST(MemoryStream, SizeLeavesPositionAlone)
{
    TMemoryStream s;
    s.WriteBuffer("0123456789", 10);
    s.SetPosition(4);
    EXPECT_EQ(s.Size(), 10);
    EXPECT_EQ(s.Position(), 4);
    // The qualified call bypasses the memory stream's own Size. Seeking to the end moves the
    // position, so it must be put back to 4.
    EXPECT_EQ(s.TStream::Size(), 10) << "the generic size by seeking agrees";
    EXPECT_EQ(s.Position(), 4);
}

TEST(MemoryStream, OutOfMemoryHasItsMessage)
{
    TMemoryStream s;
    try {
        s.SetSize(int64_t(1) << 62);
        FAIL() << "expected a failure";
    } catch (const EOutOfMemory &e) {
        EXPECT_EQ(e.Message(), "Out of memory while expanding memory stream");
    }
    EXPECT_EQ(s.Size(), 0) << "a failed expansion changes nothing";
}

TEST(FileStream, CreateReplacesAndOpenReads)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("f.bin");
    {
        // The inner scope closes the file before it is opened again.
        TFileStream f(name, fmCreate);
        f.WriteBuffer("hello world", 11);
    }
    {
        TFileStream f(name, fmCreate); // replaces
        f.WriteBuffer("hi", 2);
    }
    TFileStream f(name, fmOpenRead);
    EXPECT_EQ(f.Size(), 2);
    // Zeroed, so that the two bytes read are followed by the terminator that the string comparison
    // needs.
    char buf[8] = {};
    f.ReadBuffer(buf, 2);
    EXPECT_STREQ(buf, "hi");
    EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError) << "opened for reading only";
}

TEST(FileStream, ErrorsCarryTheFileName)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.wav");
    const QString uncreatable = dir.filePath("no/such/dir/x.wav");
    struct Case {
        QString name;
        unsigned mode;
        QString message;
    } cases[] = {
        {missing, fmOpenRead, "Cannot open file " + missing},
        {uncreatable, fmCreate, "Cannot create file " + uncreatable},
        {QString(), fmOpenRead, "Cannot open file "},
    };
    for (const Case &c : cases) {
        try {
            TFileStream f(c.name, c.mode);
            // FAIL would return from the test; this records the failure and lets the remaining
            // cases run.
            ADD_FAILURE() << "no failure for " << c.name.toStdString();
        } catch (const EStreamError &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // The loop catches the common base class, so the exact classes are checked here.
    EXPECT_THROW(TFileStream(missing, fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream(uncreatable, fmCreate), EFCreateError);
}
