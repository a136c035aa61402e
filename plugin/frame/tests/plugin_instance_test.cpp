// One embedding's instance: its hidden window, its scriptable object and their lifetimes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_browser.h"
#include "frame/entry_points.h"
#include "frame/log.h"
#include "frame/zezo_daduz_plugin.h"

namespace {

// The array is non-const because newp takes the type as a writable char*.
char kMime[] = "application/x-npulozezodaduz";

// Log lines written while it lives.
class LogCapture {
public:
    LogCapture() {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        GetTempFileNameW(folder, L"zlg", 0, path_);
        // The file is opened "w+b" so it can also be read. Lines still reopens it by path to read
        // from the start.
        AttachLogSink(_wfopen(path_, L"w+b"));
    }
    ~LogCapture() {
        AttachLogSink(nullptr);
        DeleteFileW(path_);
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        std::FILE* reader = _wfopen(path_, L"rb");
        char line[512];
        while (reader && std::fgets(line, sizeof line, reader)) lines.push_back(std::string(line).substr(15));
        if (reader) std::fclose(reader);
        return lines;   // without the time stamp
    }

private:
    wchar_t path_[MAX_PATH];
};

class PluginInstance : public ::testing::Test {
protected:
    // Each test initialises with its own FakeBrowser's table, so the browser calls the plug-in
    // makes reach this fixture's browser and counters.
    void SetUp() override {
        ASSERT_EQ(NP_Initialize(browser.table()), NPERR_NO_ERROR);
        NP_GetEntryPoints(&funcs);
        // A STATIC window created without WS_VISIBLE is handed to SetWindow as the NPWindow's
        // window.
        pageWindow = CreateWindowExW(0, L"STATIC", L"page", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override { DestroyWindow(pageWindow); }

    ZezoDaduzPlugin* New(NPP_t& npp) {
        EXPECT_EQ(funcs.newp(kMime, &npp, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
        // pdata holds a PluginBase pointer, so the void pointer is cast to PluginBase first and
        // only then down to ZezoDaduzPlugin, which keeps any base-class offset correct.
        return static_cast<ZezoDaduzPlugin*>(static_cast<PluginBase*>(npp.pdata));
    }
    NPError SetWindow(NPP_t& npp, HWND window) {
        NPWindow npWindow = {};
        npWindow.window = window;
        return funcs.setwindow(&npp, &npWindow);
    }
    NPObject* Scriptable(NPP_t& npp) {
        NPObject* object = nullptr;
        EXPECT_EQ(funcs.getvalue(&npp, NPPVpluginScriptableNPObject, &object), NPERR_NO_ERROR);
        return object;
    }

    FakeBrowser browser;
    NPPluginFuncs funcs = {};
    HWND pageWindow = nullptr;
};

// The query uses the executable's module handle, the same hInstance the squatter test registers
// under. It returns false once the class is unregistered.
bool HiddenWindowClassRegistered() {
    WNDCLASSEXW info = {sizeof info};
    return GetClassInfoExW(GetModuleHandleW(nullptr), L"CreateInstanceInZezoDaduzWindowClass", &info);
}

}  // namespace

TEST_F(PluginInstance, InitLinksTheInstanceAndLogs) {
    LogCapture log;
    NPP_t npp = {};
    ZezoDaduzPlugin* plugin = New(npp);
    ASSERT_NE(plugin, nullptr);
    // Init stores the browser's NPP and leaves scriptObject null until the first request. Its only
    // log line is the Init message.
    EXPECT_EQ(plugin->npp, &npp);
    EXPECT_EQ(plugin->scriptObject, nullptr);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"[msg] ZezoDaduzPlugin Init\n"});
    funcs.destroy(&npp, nullptr);
}

TEST_F(PluginInstance, NeedsXEmbedWritesOneByte) {
    NPP_t npp = {};
    New(npp);
    // value[1] keeping 0xAA shows that NeedsXEmbed writes exactly one byte, set to 1. With an
    // instance, the name string is an error, unlike the null-NPP case where it is answered.
    unsigned char value[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(funcs.getvalue(&npp, NPPVpluginNeedsXEmbed, value), NPERR_NO_ERROR);
    EXPECT_EQ(value[0], 1);
    EXPECT_EQ(value[1], 0xAA);
    EXPECT_EQ(funcs.getvalue(&npp, NPPVpluginNameString, value), NPERR_GENERIC_ERROR);
    funcs.destroy(&npp, nullptr);
}

TEST_F(PluginInstance, OneScriptableObjectHandedOutWithAReferenceEachTime) {
    LogCapture log;
    NPP_t npp = {};
    ZezoDaduzPlugin* plugin = New(npp);
    NPObject* first = Scriptable(npp);
    NPObject* second = Scriptable(npp);
    ASSERT_NE(first, nullptr);
    // The same object comes back both times, and the browser's createobject is called only once.
    EXPECT_EQ(first, second);
    EXPECT_EQ(browser.createObjectCalls, 1);
    // The instance's own reference plus one per hand-out, which the browser gives back.
    EXPECT_EQ(first->referenceCount, 3u);
    browser.table()->releaseobject(first);
    browser.table()->releaseobject(second);
    // After the two releases only the instance's own reference remains.
    EXPECT_EQ(first->referenceCount, 1u);

    const int live = ZezoDaduzPlugin::LiveCount();
    funcs.destroy(&npp, nullptr);   // gives up the last reference: deallocated, instance freed
    EXPECT_EQ(npp.pdata, nullptr);
    EXPECT_EQ(ZezoDaduzPlugin::LiveCount(), live - 1);
    (void)plugin;

    std::vector<std::string> lines = log.Lines();
    // There are five lines: Init, Allocate with the address, a single GetValue line for the two
    // requests, UnInit, and Deallocate.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1].substr(0, 38), "[Allocate] ZezoDaduzScriptObject this=");
    EXPECT_EQ(lines[2], "[GetValue] ZezoDaduzPlugin GetValue\n");
    EXPECT_EQ(lines[3], "[msg] ZezoDaduzPlugin UnInit\n");
    // substr(10) drops "[Allocate]", so the Deallocate line must carry the same object text and
    // address.
    EXPECT_EQ(lines[4], "[Deallocate]" + lines[1].substr(10));   // the same address
}

TEST_F(PluginInstance, FailedCreationAnswersOutOfMemoryAndIsRetried) {
    NPP_t npp = {};
    New(npp);
    browser.failCreateObject = true;
    // A non-null starting value shows that a failed creation leaves the out parameter as it was.
    NPObject* object = reinterpret_cast<NPObject*>(0x1234);
    EXPECT_EQ(funcs.getvalue(&npp, NPPVpluginScriptableNPObject, &object), NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(object, reinterpret_cast<NPObject*>(0x1234));
    browser.failCreateObject = false;
    object = Scriptable(npp);
    EXPECT_NE(object, nullptr);
    // The retry calls createobject again, so the failure was not remembered. The object is
    // released because each hand-out carries a reference.
    EXPECT_EQ(browser.createObjectCalls, 2);
    browser.table()->releaseobject(object);
    funcs.destroy(&npp, nullptr);
}

TEST_F(PluginInstance, HiddenWindowComesWithTheFirstRealWindowOnly) {
    NPP_t npp = {};
    ZezoDaduzPlugin* plugin = New(npp);
    // A null NPWindow is refused with NPERR_GENERIC_ERROR. An NPWindow whose window is null
    // succeeds but creates no hidden window and leaves window unset.
    EXPECT_EQ(funcs.setwindow(&npp, nullptr), NPERR_GENERIC_ERROR);
    EXPECT_EQ(SetWindow(npp, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(plugin->hiddenWindow, nullptr);
    EXPECT_EQ(plugin->window, nullptr);

    EXPECT_EQ(SetWindow(npp, pageWindow), NPERR_NO_ERROR);
    HWND hidden = plugin->hiddenWindow;
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(plugin->window, pageWindow);
    // Messages are received by the hidden window, and the receiver name is empty.
    EXPECT_EQ(plugin->GetReceiverWindow(), hidden);
    EXPECT_EQ(plugin->GetReceiverName(), L"");
    wchar_t text[64] = {};
    GetWindowTextW(hidden, text, 64);
    EXPECT_STREQ(text, L"{326CBDFC-CB6F-4F86-8F14-EF8EB280DF59}");
    GetClassNameW(hidden, text, 64);
    EXPECT_STREQ(text, L"CreateInstanceInZezoDaduzWindowClass");
    // The property ties the hidden window back to its instance, and the window is never shown.
    EXPECT_EQ(GetPropW(hidden, L"ZezoDaduz_Instance"), plugin);
    EXPECT_FALSE(IsWindowVisible(hidden));

    // A resize: the browser window is remembered again, no second hidden window.
    HWND otherPage = CreateWindowExW(0, L"STATIC", L"page2", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(SetWindow(npp, otherPage), NPERR_NO_ERROR);
    EXPECT_EQ(plugin->hiddenWindow, hidden);
    EXPECT_EQ(plugin->window, otherPage);

    funcs.destroy(&npp, nullptr);
    // Destroying the instance also destroys its hidden window.
    EXPECT_FALSE(IsWindow(hidden));
    DestroyWindow(otherPage);
}

TEST_F(PluginInstance, TwoInstancesShareOneClassUntilTheLastWindowGoes) {
    NPP_t first = {}, second = {};
    ZezoDaduzPlugin* a = New(first);
    ZezoDaduzPlugin* b = New(second);
    SetWindow(first, pageWindow);
    SetWindow(second, pageWindow);
    ASSERT_TRUE(a->hiddenWindow && b->hiddenWindow);
    EXPECT_NE(a->hiddenWindow, b->hiddenWindow);
    // The two instances have distinct windows with the same class atom, so one registration serves
    // both.
    EXPECT_EQ(GetClassLongW(a->hiddenWindow, GCW_ATOM), GetClassLongW(b->hiddenWindow, GCW_ATOM));
    EXPECT_EQ(ZezoDaduzPlugin::FromWindow(a->hiddenWindow), a);
    EXPECT_EQ(ZezoDaduzPlugin::FromWindow(b->hiddenWindow), b);

    funcs.destroy(&first, nullptr);
    // The class stays registered while the second instance's window lives, and goes only when that
    // window is destroyed.
    EXPECT_TRUE(HiddenWindowClassRegistered());
    funcs.destroy(&second, nullptr);
    // Nothing of this module is left registered, so an unloaded and reloaded module
    // registers its class again.
    EXPECT_FALSE(HiddenWindowClassRegistered());
    NPP_t third = {};
    ZezoDaduzPlugin* c = New(third);
    SetWindow(third, pageWindow);
    EXPECT_NE(c->hiddenWindow, nullptr);
    funcs.destroy(&third, nullptr);
}

TEST_F(PluginInstance, StreamAndEventCallsKeepTheirNeutralDefaults) {
    NPP_t npp = {};
    New(npp);
    EXPECT_EQ(funcs.newstream(&npp, nullptr, nullptr, 0, nullptr), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.destroystream(&npp, nullptr, 0), NPERR_NO_ERROR);
    EXPECT_EQ(funcs.writeready(&npp, nullptr), 0);
    EXPECT_EQ(funcs.write(&npp, nullptr, 0, 5, nullptr), 0);
    EXPECT_EQ(funcs.event(&npp, nullptr), 0);
    EXPECT_EQ(funcs.setvalue(&npp, NPNVWindowNPObject, nullptr), NPERR_NO_ERROR);
    funcs.destroy(&npp, nullptr);
}

// The instance lives exactly as long as something can reach it: the browser's NPP until
// NPP_Destroy, the page's object until the browser deallocates it.
TEST_F(PluginInstance, FreedOnceDestroyedAndItsObjectReleased) {
    const int live = ZezoDaduzPlugin::LiveCount();
    NPP_t npp = {};
    New(npp);
    SetWindow(npp, pageWindow);
    NPObject* object = Scriptable(npp);   // the page keeps it after NPP_Destroy
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(ZezoDaduzPlugin::LiveCount(), live + 1);
    funcs.destroy(&npp, nullptr);
    EXPECT_EQ(npp.pdata, nullptr);
    EXPECT_EQ(ZezoDaduzPlugin::LiveCount(), live + 1) << "freed while the page holds its object";

    // Every method answers false; arguments it cannot use raise the same exceptions as ever.
    const std::vector<NPVariant> none;
    // A string followed by an int is the argument shape the three Send…Result methods accept after
    // destroy.
    const std::vector<NPVariant> result = {StringArg("s"), IntArg(1)};
    const struct {
        const char* method;
        std::vector<NPVariant> args;
        const char* exception;
    } calls[] = {
        {"MailAddAccout", none, nullptr},
        {"MailSetting", none, nullptr},
        {"MailGetInfos", {BoolArg(true)}, nullptr},
        {"MailRead", {IntArg(3)}, nullptr},
        {"SendOpenUrlResult", result, nullptr},
        {"SendAutoLoginWebFormResult", result, nullptr},
        {"SendAutoLoginURLResult", result, nullptr},
        {"MailGetInfos", {IntArg(1)}, "parameter is invalid"},
        {"MailRead", {IntArg(0)}, "parameter is invalid"},
        {"SendOpenUrlResult", {IntArg(5), IntArg(1)}, "parameter[0] is invalid"},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.method);
        browser.exceptions.clear();
        NPVariant answer;
        // Invoke reports false exactly when an exception was set, and the answer is always the
        // bool false.
        const bool completed = browser.Invoke(object, call.method, call.args, &answer);
        EXPECT_EQ(completed, call.exception == nullptr);
        EXPECT_EQ(answer.type, NPVariantType_Bool);
        EXPECT_FALSE(answer.value.boolValue);
        EXPECT_EQ(browser.exceptions,
                  call.exception ? std::vector<std::string>{call.exception} : std::vector<std::string>{});
    }

    // Releasing the page's last reference frees the instance, bringing LiveCount back to where it
    // started.
    browser.table()->releaseobject(object);
    EXPECT_EQ(ZezoDaduzPlugin::LiveCount(), live);
}

TEST_F(PluginInstance, WithoutAScriptableObjectFreedAtDestroy) {
    const int live = ZezoDaduzPlugin::LiveCount();
    NPP_t npp = {};
    New(npp);
    SetWindow(npp, pageWindow);
    funcs.destroy(&npp, nullptr);
    // With no scriptable object handed out, destroy frees the instance at once and unregisters the
    // class together with its only window.
    EXPECT_EQ(ZezoDaduzPlugin::LiveCount(), live);
    EXPECT_FALSE(HiddenWindowClassRegistered());
}

namespace {

// This procedure is distinct from the plug-in's, so a window of the squatter's class can be told
// apart.
LRESULT CALLBACK ForeignProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Refuses the creation of every window while installed.
LRESULT CALLBACK RefuseCreation(int code, WPARAM wParam, LPARAM lParam) {
    // A WH_CBT hook that returns nonzero for HCBT_CREATEWND makes CreateWindowEx fail.
    if (code == HCBT_CREATEWND) return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

TEST_F(PluginInstance, ClassRegistrationFailsThenIsTriedAgain) {
    // Someone else holds the class name under the executable: registration fails.
    WNDCLASSEXW squatter = {sizeof squatter};
    squatter.lpfnWndProc = ForeignProcedure;
    squatter.hInstance = GetModuleHandleW(nullptr);
    squatter.lpszClassName = L"CreateInstanceInZezoDaduzWindowClass";
    // The class name is registered first under the same module handle, so the plug-in's own
    // registration of that name fails.
    ASSERT_NE(RegisterClassExW(&squatter), 0);
    NPP_t npp = {};
    ZezoDaduzPlugin* plugin = New(npp);
    EXPECT_EQ(SetWindow(npp, pageWindow), NPERR_NO_ERROR);
    // SetWindow still reports success, but no hidden window exists.
    EXPECT_EQ(plugin->hiddenWindow, nullptr);
    ASSERT_TRUE(UnregisterClassW(squatter.lpszClassName, squatter.hInstance));

    // The next window from the browser registers and creates.
    EXPECT_EQ(SetWindow(npp, pageWindow), NPERR_NO_ERROR);
    ASSERT_NE(plugin->hiddenWindow, nullptr);
    // The new window uses its class's procedure, and that procedure is not ForeignProcedure, so
    // the window belongs to the plug-in's freshly registered class.
    EXPECT_EQ(GetWindowLongPtrW(plugin->hiddenWindow, GWLP_WNDPROC),
              GetClassLongPtrW(plugin->hiddenWindow, GCLP_WNDPROC));
    EXPECT_NE(GetClassLongPtrW(plugin->hiddenWindow, GCLP_WNDPROC), reinterpret_cast<LONG_PTR>(ForeignProcedure));
    funcs.destroy(&npp, nullptr);
}

TEST_F(PluginInstance, WindowCreationFailsThenTheClassIsGoneAndBothAreTriedAgain) {
    NPP_t npp = {};
    ZezoDaduzPlugin* plugin = New(npp);
    // The hook is installed only for this thread, which is the thread that creates the hidden
    // window.
    HHOOK refuse = SetWindowsHookExW(WH_CBT, RefuseCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(refuse, nullptr);
    // SetWindow reports success even though window creation was refused.
    EXPECT_EQ(SetWindow(npp, pageWindow), NPERR_NO_ERROR);
    UnhookWindowsHookEx(refuse);
    EXPECT_EQ(plugin->hiddenWindow, nullptr);
    // After the failed creation the class must not stay registered. The next SetWindow then
    // registers the class and creates the window again.
    EXPECT_FALSE(HiddenWindowClassRegistered()) << "a class left registered with no window";

    EXPECT_EQ(SetWindow(npp, pageWindow), NPERR_NO_ERROR);
    EXPECT_NE(plugin->hiddenWindow, nullptr);
    EXPECT_TRUE(HiddenWindowClassRegistered());
    funcs.destroy(&npp, nullptr);
    EXPECT_FALSE(HiddenWindowClassRegistered());
}
