// The generic dispatch beneath the page-visible object.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "fake_browser.h"
#include "frame/entry_points.h"
#include "script/script_object_base.h"

namespace {

// A concrete object with two methods, for exercising the framework alone.
class TestObject : public ScriptObjectBase {
public:
    // Static because Deallocate deletes the object itself; SetUp resets it after creating the
    // fixture's object, so each test counts only its own deallocations.
    static int deallocations;
    // SetUp installs this as ScriptObjectClass.allocate, so the browser's CreateObject builds a
    // TestObject through the shared class.
    static NPObject* Allocate(NPP, NPClass*) { return new TestObject; }
    void Deallocate() override {
        ++deallocations;
        delete this;
    }
    void Invalidate() override { invalidated = true; }
    bool Construct(const NPVariant*, uint32_t, NPVariant*) override { return true; }
    // Registers "Succeed" twice, the second time with Fail's handler; the first test's result of 2
    // shows that only the first registration of a name takes effect.
    void RegisterMethods() override {
        AddMethod({"Succeed", static_cast<MethodHandler>(&TestObject::Succeed)});
        AddMethod({"Fail", static_cast<MethodHandler>(&TestObject::Fail)});
        AddMethod({"Succeed", static_cast<MethodHandler>(&TestObject::Fail)});   // ignored
    }
    // Answers the argument count as an int32, so a caller can tell from the result which handler
    // ran; onCall runs only after the result is set.
    bool Succeed(const NPVariant*, uint32_t argCount, NPVariant* result) {
        ++calls;
        INT32_TO_NPVARIANT(static_cast<int32_t>(argCount), *result);
        if (onCall) onCall(this);
        return true;
    }
    bool Fail(const NPVariant*, uint32_t, NPVariant*) {
        ++calls;
        return false;
    }

    int calls = 0;
    bool invalidated = false;
    // A plain function pointer, so the release test can drop the object's last reference from
    // inside the handler.
    void (*onCall)(TestObject*) = nullptr;
};
int TestObject::deallocations = 0;

class ScriptObjectFramework : public ::testing::Test {
protected:
    // NP_Initialize comes first so the fake browser's table is installed. The allocate hook is set
    // before CreateObject, and RegisterMethods is called by hand. The counter and the baseline are
    // taken after creation, so later checks see only what the test itself allocates.
    void SetUp() override {
        ASSERT_EQ(NP_Initialize(browser.table()), NPERR_NO_ERROR);
        ScriptObjectClass.allocate = &TestObject::Allocate;
        object = browser.CreateObject(nullptr, &ScriptObjectClass);
        self = static_cast<TestObject*>(ScriptObjectBase::FromNPObject(object));
        self->RegisterMethods();
        TestObject::deallocations = 0;
        baseline = browser.liveAllocations();
    }
    // Tests that already released the object set it to null, so the object is not released a
    // second time here.
    void TearDown() override {
        if (object) browser.table()->releaseobject(object);
    }
    // The tests call through the class's function pointers exactly as the browser dispatches, not
    // through the C++ methods.
    NPClass* cls() { return object->_class; }

    FakeBrowser browser;
    NPObject* object = nullptr;
    TestObject* self = nullptr;
    size_t baseline = 0;
};

}  // namespace

// With two arguments Succeed answers 2 and Fail answers false, and each runs exactly once; the
// allocation count must return to the baseline.
TEST_F(ScriptObjectFramework, RegisteredMethodRunsOnceAndGivesItsOutcome) {
    NPVariant args[2] = {IntArg(1), IntArg(2)};
    NPVariant result = VoidArg();
    EXPECT_TRUE(cls()->invoke(object, browser.StringId("Succeed"), args, 2, &result));
    EXPECT_EQ(self->calls, 1);
    EXPECT_EQ(result.type, NPVariantType_Int32);
    EXPECT_EQ(result.value.intValue, 2);   // the first registration kept its handler
    EXPECT_FALSE(cls()->invoke(object, browser.StringId("Fail"), nullptr, 0, &result));
    EXPECT_EQ(self->calls, 2);
    EXPECT_EQ(browser.liveAllocations(), baseline);   // every looked-up name was freed
}

// Matching is exact and case-sensitive: a lower-case or upper-case name, a trailing space, an
// empty name and an integer identifier all miss. A miss makes invoke answer false, leaves the
// result void and raises no exception.
TEST_F(ScriptObjectFramework, LookupsAreExactAndIntegerNamesAreNotFound) {
    struct Case {
        NPIdentifier name;
        bool found;
    } cases[] = {
        {browser.StringId("Succeed"), true},  {browser.StringId("Fail"), true},
        {browser.StringId("succeed"), false}, {browser.StringId("SUCCEED"), false},
        {browser.StringId("Succeed "), false}, {browser.StringId(""), false},
        {browser.IntId(0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cls()->hasMethod(object, c.name), c.found);
        if (c.found) continue;
        NPVariant result = VoidArg();
        EXPECT_FALSE(cls()->invoke(object, c.name, nullptr, 0, &result));
        EXPECT_EQ(result.type, NPVariantType_Void);
    }
    EXPECT_EQ(self->calls, 0);
    EXPECT_TRUE(browser.exceptions.empty());
    EXPECT_EQ(browser.liveAllocations(), baseline);
}

TEST_F(ScriptObjectFramework, PropertiesAreNeverFoundNorKept) {
    NPIdentifier name = browser.StringId("MailRead");
    NPVariant value = IntArg(5);
    NPVariant result = VoidArg();
    EXPECT_FALSE(cls()->hasProperty(object, name));
    EXPECT_FALSE(cls()->setProperty(object, name, &value));
    EXPECT_FALSE(cls()->getProperty(object, name, &result));
    EXPECT_EQ(result.type, NPVariantType_Void);
    EXPECT_FALSE(cls()->removeProperty(object, name));
    EXPECT_FALSE(cls()->hasProperty(object, browser.IntId(3)));
    EXPECT_EQ(browser.liveAllocations(), baseline);
}

TEST_F(ScriptObjectFramework, NoEnumerationNoCallAsFunctionButConstructSucceeds) {
    // ids and count start with values that a failing enumerate must leave as they are; the check
    // of 77 afterwards shows count was not written.
    NPIdentifier* ids = reinterpret_cast<NPIdentifier*>(0x1);
    uint32_t count = 77;
    EXPECT_FALSE(cls()->enumerate(object, &ids, &count));
    EXPECT_EQ(count, 77u);
    NPVariant result = IntArg(9);
    EXPECT_FALSE(cls()->invokeDefault(object, nullptr, 0, &result));
    // construct answers true but writes nothing, so the 9 placed in the result beforehand
    // survives.
    EXPECT_TRUE(cls()->construct(object, nullptr, 0, &result));
    EXPECT_EQ(result.value.intValue, 9);   // untouched
    EXPECT_EQ(cls()->structVersion, 3u);
}

TEST_F(ScriptObjectFramework, InvalidateThenReleaseDeallocatesOnce) {
    cls()->invalidate(object);
    EXPECT_TRUE(self->invalidated);
    browser.table()->releaseobject(object);
    object = nullptr;
    EXPECT_EQ(TestObject::deallocations, 1);
}

TEST_F(ScriptObjectFramework, HandlerThatDropsTheLastReferenceIsSafe) {
    // Page script run from a handler may drop the browser's reference (the page tears the
    // plug-in down); the object must outlive the handler and go exactly once afterwards.
    self->onCall = [](TestObject* me) { FakeBrowser::current().table()->releaseobject(me); };
    // The handler's release frees the object, so object is cleared to keep TearDown from releasing
    // it again.
    NPVariant result = VoidArg();
    EXPECT_TRUE(cls()->invoke(object, browser.StringId("Succeed"), nullptr, 0, &result));
    EXPECT_EQ(TestObject::deallocations, 1);
    object = nullptr;
}

namespace {

// An object whose every operation fails, as one that runs out of memory would.
class FailingObject : public ScriptObjectBase {
public:
    // Each override throws: bad_alloc everywhere except Construct (length_error) and Invalidate
    // (runtime_error), and Deallocate throws after deleting the object.
    static NPObject* Allocate(NPP, NPClass*) { return new FailingObject; }
    void Deallocate() override {
        delete this;
        throw std::bad_alloc();
    }
    void Invalidate() override { throw std::runtime_error("invalidate"); }
    bool HasMethod(NPIdentifier) override { throw std::bad_alloc(); }
    bool Invoke(NPIdentifier, const NPVariant*, uint32_t, NPVariant*) override { throw std::bad_alloc(); }
    bool InvokeDefault(const NPVariant*, uint32_t, NPVariant*) override { throw std::bad_alloc(); }
    bool HasProperty(NPIdentifier) override { throw std::bad_alloc(); }
    bool GetProperty(NPIdentifier, NPVariant*) override { throw std::bad_alloc(); }
    bool SetProperty(NPIdentifier, const NPVariant*) override { throw std::bad_alloc(); }
    bool RemoveProperty(NPIdentifier) override { throw std::bad_alloc(); }
    bool Enumerate(NPIdentifier**, uint32_t*) override { throw std::bad_alloc(); }
    bool Construct(const NPVariant*, uint32_t, NPVariant*) override { throw std::length_error("construct"); }
};

}  // namespace

TEST(ScriptObjectEdge, EveryFailingCallAnswersFalseWithAnException) {
    FakeBrowser browser;
    ASSERT_EQ(NP_Initialize(browser.table()), NPERR_NO_ERROR);
    ScriptObjectClass.allocate = &FailingObject::Allocate;
    NPObject* object = browser.CreateObject(nullptr, &ScriptObjectClass);
    ASSERT_NE(object, nullptr);
    NPClass* c = object->_class;
    NPIdentifier name = browser.StringId("MailRead");
    NPVariant value = VoidArg();
    NPIdentifier* ids = nullptr;
    uint32_t count = 0;

    // A braced list is evaluated left to right, so the exceptions are recorded in the same order
    // as the calls.
    const bool answers[] = {
        c->hasMethod(object, name),
        c->invoke(object, name, nullptr, 0, &value),
        c->invokeDefault(object, nullptr, 0, &value),
        c->hasProperty(object, name),
        c->getProperty(object, name, &value),
        c->setProperty(object, name, &value),
        c->removeProperty(object, name),
        c->enumerate(object, &ids, &count),
        c->construct(object, nullptr, 0, &value),
    };
    for (bool answer : answers) EXPECT_FALSE(answer);
    // The eight bad_alloc calls each raise "out of memory"; construct's length_error comes last
    // and raises "internal error".
    std::vector<std::string> expected(8, "out of memory");
    expected.push_back("internal error");
    EXPECT_EQ(browser.exceptions, expected);

    c->invalidate(object);                 // contained: nothing to answer
    browser.table()->releaseobject(object);   // the failing deallocate is contained too
}
