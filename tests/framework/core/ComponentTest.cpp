/*
 * Checks the base classes for persistent objects and components, the class registry and events
 * bound by name. Small classes made for the tests stand in for real components: they record when
 * they are destroyed, how often they are loaded and who sent an event. Each also inherits QObject
 * and hands itself out through object(), which gives the framework code its meta-object. The
 * destruction record is one global list, so a test that compares it must clear it first.
 */
#include "framework/core/Component.h"
#include "framework/core/ClassRegistry.h"
#include "framework/core/Events.h"
#include "framework/core/Exceptions.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

std::vector<QString> g_destroyed;

class TThing : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TThing(TComponent *owner) : TComponent(owner) {}
    // Name() is still readable here, because the TComponent part is destroyed only after this body
    // has run.
    ~TThing() override { g_destroyed.push_back(Name()); }
    QObject *object() override { return this; }
    void Loaded() override
    {
        // The base call is what clears the loading state; without it isLoading() would stay true
        // after loading.
        TComponent::Loaded();
        ++loadedCalls;
    }
    TNotifyEvent OnPing;
    int loadedCalls = 0;
};

class TOther : public QObject, public TPersistent {
    Q_OBJECT
public:
    QObject *object() override { return this; }
};

class THost : public QObject, public TComponent {
    Q_OBJECT
public:
    THost() : TComponent(nullptr) {}
    QObject *object() override { return this; }
    // Q_INVOKABLE enters the method in the meta-object, so that it can be looked up by the name
    // given to bind.
    Q_INVOKABLE void pinged(QObject *sender) { lastSender = sender; }
    QObject *lastSender = nullptr;
};

} // namespace

TEST(Persistent, InheritedAssignFailsWithBothClassNames)
{
    TOther a, b;
    try {
        a.Assign(&b);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TOther to a TOther");
    }
    try {
        a.Assign(nullptr);
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TOther");
    }
}

TEST(Component, OwnerDestroysOwnedNewestFirst)
{
    // Things destroyed by other tests write to this list too.
    g_destroyed.clear();
    auto *root = new TThing(nullptr);
    root->SetName("root");
    auto *a = new TThing(root);
    a->SetName("a");
    auto *b = new TThing(root);
    b->SetName("b");
    auto *c = new TThing(a); // owned by a, destroyed with it
    c->SetName("c");
    EXPECT_EQ(root->ComponentCount(), 2);
    EXPECT_EQ(root->FindComponent("B"), b) << "names are found without regard to case";
    EXPECT_EQ(a->Owner(), root);

    delete b; // leaves its owner's list
    EXPECT_EQ(root->ComponentCount(), 1);
    delete root; // a's own destructor runs before it destroys what it owns
    EXPECT_EQ(g_destroyed, (std::vector<QString>{"b", "root", "a", "c"}));
}

TEST(Component, NamesMustBeIdentsAndUnique)
{
    // The root is on the stack and deletes what it owns when the test ends, so the things made
    // with new need no delete here.
    TThing root(nullptr);
    auto *a = new TThing(&root);
    a->SetName("btn1");
    EXPECT_EQ(a->object()->objectName(), "btn1");
    auto *b = new TThing(&root);
    // Uniqueness ignores case as well: BTN1 collides with btn1. A refused name leaves b usable, as
    // the _ok2 below shows.
    EXPECT_THROW(b->SetName("BTN1"), EComponentError);
    EXPECT_THROW(b->SetName("1btn"), EComponentError);
    EXPECT_THROW(b->SetName("a.b"), EComponentError);
    b->SetName("_ok2");
    EXPECT_EQ(b->Name(), "_ok2");
}

TEST(Component, LoadedClearsLoadingState)
{
    TThing t(nullptr);
    t.setComponentState(csLoading | csReading, true);
    EXPECT_TRUE(t.isLoading());
    t.Loaded();
    EXPECT_FALSE(t.isLoading());
    EXPECT_EQ(t.loadedCalls, 1);
}

TEST(ClassRegistry, CreatesByNameAndRefusesUnknown)
{
    RegisterClass<TThing>();
    TThing owner(nullptr);
    // The class was registered as TThing and is found as tthing, so the lookup ignores case too.
    TComponent *made = getComponentClass("tthing").create(&owner);
    EXPECT_EQ(made->Owner(), &owner);
    EXPECT_STREQ(made->object()->metaObject()->className(), "TThing");
    try {
        getComponentClass("TNoSuch");
        FAIL();
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.Message(), "Class TNoSuch not found");
    }
}

TEST(Events, BindByNameToInvokableHandler)
{
    THost host;
    // Declared after its owner, so it is destroyed first and leaves the host's list; otherwise the
    // host would delete an object on the stack.
    TThing thing(&host);
    EXPECT_FALSE(thing.OnPing.bind(&host, "nosuch"));
    EXPECT_FALSE(thing.OnPing.isSet());
    ASSERT_TRUE(thing.OnPing.bind(&host, "pinged"));
    EXPECT_EQ(thing.OnPing.methodName(), "pinged");
    thing.OnPing(&thing);
    EXPECT_EQ(host.lastSender, &thing);
}

#include "ComponentTest.moc"
