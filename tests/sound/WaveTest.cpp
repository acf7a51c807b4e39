/*
 * Checks the clip class TWave: loading, saving, assigning, change notifications and the Data
 * property it declares for layouts. A clip keeps its bytes in a memory stream that Assign shares
 * between clips, so several tests compare stream pointers as well as contents. FailStream causes
 * short reads and writes, RecordingFiler captures the declared property, and ChangeCounter counts
 * notifications from the moment it is created.
 */
#include "framework/core/Exceptions.h"
#include "framework/core/FileStream.h"
#include "framework/core/Filer.h"
#include "framework/core/MemoryStream.h"
#include "sound/Waveplay.h"
#include "tests/support/FailStream.h"
#include "tests/support/RecordingFiler.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QByteArray bytesOf(const TWave &w)
{
    // Memory() is null for an empty clip, which therefore comes back as an empty array.
    TMemoryStream *s = w.Stream();
    return s->Memory() ? QByteArray(static_cast<const char *>(s->Memory()), int(s->Size()))
                       : QByteArray();
}

// The stream is returned rewound, since LoadFromStream reads from the current position.
std::unique_ptr<TMemoryStream> streamOf(const QByteArray &bytes)
{
    auto s = std::make_unique<TMemoryStream>();
    s->WriteBuffer(bytes.constData(), bytes.size());
    s->SetPosition(0);
    return s;
}

void load(TWave &w, const QByteArray &bytes)
{
    // The temporary stream lives until the end of the whole statement, so the bare pointer is good
    // for the call.
    w.LoadFromStream(streamOf(bytes).get());
}

// Counts the notifications a clip sends, and who sent them.
struct ChangeCounter {
    // The handler keeps a pointer to this counter, so the counter must not be copied or moved, and
    // its clip must not change after the counter is gone. Tests create it after their first load
    // when that load is not to be counted.
    explicit ChangeCounter(TWave &w)
    {
        w.OnChange.set([this](QObject *sender) {
            ++count;
            lastSender = sender;
        });
    }
    int count = 0;
    QObject *lastSender = nullptr;
};

// Has no Q_OBJECT of its own, so Qt knows it by the class name QObject.
class OtherPersistent : public QObject, public TPersistent {
public:
    QObject *object() override { return this; }
};

} // namespace

TEST(Wave, CreatedEmptyAndUnmodified)
{
    TWave w;
    EXPECT_EQ(w.Stream()->Size(), 0);
    EXPECT_EQ(w.Stream()->Memory(), nullptr);
    EXPECT_FALSE(w.Modified);
    EXPECT_FALSE(w.OnChange.isSet());
}

TEST(Wave, LoadReplacesAndNotifies)
{
    TWave w;
    ChangeCounter changes(w);
    load(w, QByteArray(844, 'x'));
    load(w, "0123456789");
    EXPECT_EQ(bytesOf(w), "0123456789") << "loading replaces, never appends";
    load(w, QByteArray());
    EXPECT_EQ(w.Stream()->Size(), 0);
    EXPECT_EQ(w.Stream()->Memory(), nullptr) << "an empty image holds no buffer";
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(changes.lastSender, &w);
    EXPECT_TRUE(w.Modified);
}

// Both sources claim 10 bytes but yield fewer: one starts at position 3 and has 7 left, the other
// stops after 4. The clip must find this out before it gives up its earlier image.
TEST(Wave, ShortSourceFailsAndKeepsTheEarlierImage)
{
    TWave w;
    load(w, "earlier");
    ChangeCounter changes(w);

    auto notAtStart = streamOf("0123456789");
    notAtStart->SetPosition(3);
    // Takes every write but yields only 4 bytes on reading.
    FailStream truncated(INT64_MAX, 4);
    truncated.WriteBuffer("0123456789", 10);
    truncated.SetPosition(0);

    // The casts give the two pointers one type, which the braced list needs.
    for (TStream *source :
         {static_cast<TStream *>(notAtStart.get()), static_cast<TStream *>(&truncated)}) {
        try {
            w.LoadFromStream(source);
            // FAIL would leave the test at once; this records the failure and still tries the
            // other source.
            ADD_FAILURE() << "no failure";
        } catch (const EReadError &e) {
            EXPECT_EQ(e.Message(), "Stream read error");
        }
        EXPECT_EQ(bytesOf(w), "earlier");
    }
    EXPECT_EQ(changes.count, 0);
}

TEST(Wave, AssignSharesOneStore)
{
    TWave a, b;
    load(a, "aaaa");
    load(b, "bbbbbb");
    ChangeCounter aChanges(a), bChanges(b);

    a.Assign(&b);
    EXPECT_EQ(a.Stream(), b.Stream()) << "no bytes copied: one store";
    EXPECT_EQ(aChanges.count, 1);
    EXPECT_EQ(bChanges.count, 0) << "the source is not notified";

    // Loading through b changes what a holds but does not notify a: its count is 1 here and
    // reaches 2 only with the self-assignment below.
    load(b, "new");
    EXPECT_EQ(bytesOf(a), "new") << "a change through either clip shows in both";

    a.Assign(&a);
    EXPECT_EQ(bytesOf(a), "new");
    EXPECT_EQ(aChanges.count, 2);

    // Assigning nothing still counts as a change and notifies, which makes 3.
    a.Assign(nullptr);
    EXPECT_EQ(bytesOf(a), "new") << "no source leaves the image";
    EXPECT_EQ(aChanges.count, 3);
}

TEST(Wave, StoreOutlivesTheClipThatMadeIt)
{
    TWave keeper;
    {
        TWave maker;
        load(maker, "kept");
        // The maker is destroyed at the end of this block, so the store must be held by both clips
        // and not by its maker alone.
        keeper.Assign(&maker);
    }
    EXPECT_EQ(bytesOf(keeper), "kept");
}

TEST(Wave, AssignFromAnotherClassFails)
{
    TWave w;
    OtherPersistent other;
    // The error names the class and not the object, so this name must not appear in it.
    other.setObjectName("x");
    try {
        w.Assign(&other);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a QObject to a TWave")
            << "a class without its own meta-object reports its nearest one";
    }
}

TEST(Wave, SaveWritesAtPositionWithoutNotifying)
{
    TWave w;
    load(w, "wave");
    ChangeCounter changes(w);
    TMemoryStream target;
    // Leaves the position at 4, so the clip's bytes must follow the header and not overwrite it.
    target.WriteBuffer("hdr:", 4);
    w.SaveToStream(&target);
    EXPECT_EQ(QByteArray(static_cast<const char *>(target.Memory()), int(target.Size())),
              "hdr:wave");
    EXPECT_EQ(changes.count, 0);

    // Takes only 2 of the clip's 4 bytes.
    FailStream full(2);
    try {
        w.SaveToStream(&full);
        FAIL();
    } catch (const EWriteError &e) {
        EXPECT_EQ(e.Message(), "Stream write error");
    }
    EXPECT_EQ(bytesOf(w), "wave");
}

TEST(Wave, Files)
{
    QTemporaryDir dir;
    TWave w;
    const QString empty = dir.filePath("empty.wav");
    w.SaveToFile(empty);
    EXPECT_TRUE(QFileInfo::exists(empty));
    EXPECT_EQ(QFileInfo(empty).size(), 0) << "an empty clip saves an empty file";

    load(w, QByteArray(844, '\x80'));
    const QString full = dir.filePath("full.wav");
    w.SaveToFile(full);
    TWave back;
    back.LoadFromFile(full);
    EXPECT_EQ(bytesOf(back), bytesOf(w));

    const QString missing = dir.filePath("missing.wav");
    try {
        back.LoadFromFile(missing);
        FAIL();
    } catch (const EFOpenError &e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + missing);
    }
    EXPECT_EQ(back.Stream()->Size(), 844) << "a failed open leaves the clip";

    // The folders do not exist, and saving must fail rather than create them.
    const QString nowhere = dir.filePath("no/dir/x.wav");
    try {
        back.SaveToFile(nowhere);
        FAIL();
    } catch (const EFCreateError &e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + nowhere);
    }
}

TEST(Wave, DeclaresDataAlwaysEvenWhenEmpty)
{
    TWave w;
    RecordingFiler filer;
    w.DefineProperties(&filer);
    EXPECT_EQ(filer.calls, 1);
    EXPECT_EQ(filer.name, "Data");
    EXPECT_TRUE(filer.hasData) << "an empty clip is written too, with a count of 0";

    auto source = streamOf("RIFFdata");
    // Calls the captured procedures as a layout reader and writer would. They carry the bare
    // bytes, 8 in and 8 out, with no count or header of their own.
    filer.read(source.get());
    EXPECT_EQ(bytesOf(w), "RIFFdata");
    TMemoryStream out;
    filer.write(&out);
    EXPECT_EQ(out.Size(), 8);
}
