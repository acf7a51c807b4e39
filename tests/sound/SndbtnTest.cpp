/*
 * Checks that pressing a sound key plays its clip and then runs the click handler, and how the key
 * holds that clip. The fixture installs a recorder as the sound output, and both the recorder's
 * observer and the key's handler append to one list of events, so the order of sound and handler
 * can be compared directly. The remaining tests cover an empty clip, writing the Sound property,
 * destroying the key and creating it by class name.
 */
#include "sound/Sndbtn.h"
#include "framework/controls/KeyRoutes.h"
#include "framework/core/ClassRegistry.h"
#include "framework/core/MemoryStream.h"
#include "platform/testing/RecordingSoundOutput.h"
#include "sound/Waveplay.h"

#include <QApplication>
#include <QKeyEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Call = RecordingSoundOutput::Call;
using Kind = RecordingSoundOutput::Kind;

void load(TWave *clip, int size)
{
    TMemoryStream source;
    const QByteArray bytes(size, 'w');
    source.WriteBuffer(bytes.constData(), bytes.size());
    // Writing leaves the position at the end, and a clip loads from the current position, so
    // without the rewind there would be nothing to read.
    source.SetPosition(0);
    clip->LoadFromStream(&source);
}

// A sound key on a window, with the sound output replaced by a recorder.
class SoundKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        key = new TSndBitBtn(&window);
        key->SetParent(&window);
        // The "&" makes 5 the key's mnemonic, which the typed mnemonic route relies on.
        key->SetCaption("&5");
        key->SetBounds(0, 0, 38, 37);
        key->OnClick.set([this](QObject *sender) {
            EXPECT_EQ(sender, key);
            events.push_back("handler");
        });
        // Every call counts as "sound", a stop as well as a play; tests tell them apart by the
        // recorded kind.
        output.setObserver([this](const Call &) { events.push_back("sound"); });
    }

    // Declared first, so that it outlives the key, which stops the sound as
    // it goes.
    std::vector<std::string> events;
    RecordingSoundOutput output;
    // Declared before the window, so it is undone after the window is gone, and a stop sent while
    // the window is torn down still reaches the recorder.
    ScopedInstall<SoundOutput> installed{&output};
    TWinControl window;
    TSndBitBtn *key = nullptr;
};

// A click, the space bar and the mnemonic must all end in the same single play call. The mnemonic
// goes through the window's key routing and is not sent to the key itself.
TEST_F(SoundKey, EveryPressPlaysTheWholeClipFromMemoryBeforeTheHandler)
{
    load(key->Sound(), 844);
    const struct {
        const char *route;
        std::function<void()> press;
    } routes[] = {
        {"clicked", [this] { key->click(); }},
        {"Space",
         [this] {
             QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
             QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
             QApplication::sendEvent(key, &down);
             QApplication::sendEvent(key, &up);
         }},
        {"typed mnemonic",
         [this] {
             QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
             KeyRoutes::mnemonic(&window, &five);
         }},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.route);
        // Without clearing both records, the calls and events of one route would be counted in the
        // next.
        output.clear();
        events.clear();
        r.press();
        EXPECT_EQ(events, (std::vector<std::string>{"sound", "handler"}));
        ASSERT_EQ(output.calls().size(), 1u);
        const Call call = output.calls().front();
        EXPECT_EQ(call.kind, Kind::PlaySync) << "from memory, returning when heard";
        // Compares addresses, not contents: the output must be given the clip's memory itself, not
        // a copy.
        EXPECT_EQ(call.image, key->Sound()->Stream()->Memory()) << "the clip's own buffer";
        EXPECT_EQ(call.size, 844u);
    }
}

TEST_F(SoundKey, EmptyClipOnlyStopsWhatPlaysThenTheHandlerRuns)
{
    // Nothing was loaded, so the key still has the empty clip it was made with.
    key->click();
    EXPECT_EQ(events, (std::vector<std::string>{"sound", "handler"}));
    ASSERT_EQ(output.calls().size(), 1u);
    EXPECT_EQ(output.calls().front().kind, Kind::Stop);
    EXPECT_EQ(output.calls().front().image, nullptr);
}

TEST_F(SoundKey, WritingSoundAssignsIntoTheKeysOwnClip)
{
    TWave *own = key->Sound();
    TWave other;
    load(&other, 10);
    // Goes through the Qt property, the way code that knows the key only as a QObject would write
    // it.
    ASSERT_TRUE(key->setProperty("Sound", QVariant::fromValue(&other)));
    EXPECT_EQ(key->Sound(), own) << "never replaced";
    EXPECT_EQ(own->Stream(), other.Stream()) << "one image store for both";

    // Cleared so that the check below shows that SetSound marks the clip modified even when given
    // no object.
    own->Modified = false;
    key->SetSound(nullptr);
    EXPECT_EQ(own->Stream(), other.Stream()) << "no object leaves the image";
    EXPECT_TRUE(own->Modified);
    EXPECT_EQ(key->property("Sound").value<TWave *>(), own);
}

TEST_F(SoundKey, DestroyingTheKeyStopsTheSound)
{
    load(key->Sound(), 844);
    // Only what the destruction itself causes may be counted below.
    output.clear();
    delete key;
    ASSERT_EQ(output.calls().size(), 1u);
    EXPECT_EQ(output.calls().front().kind, Kind::Stop);
}

TEST(SoundKeyClass, LayoutsCreateItByName)
{
    // The name is given in lower case although the class is TSndBitBtn. No owner is passed, so the
    // test holds the component and deletes it.
    std::unique_ptr<TComponent> made(getComponentClass("tsndbitbtn").create(nullptr));
    auto *key = dynamic_cast<TSndBitBtn *>(made.get());
    ASSERT_TRUE(key);
    EXPECT_NE(key->Sound(), nullptr);
    EXPECT_EQ(key->Sound()->Stream()->Size(), 0);
}

} // namespace
