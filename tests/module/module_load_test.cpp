// The built plug-in loaded the way a browser loads it: MIME type from the version resource,
// the four undecorated exports, a full instance life, twice over an unload, and the plug-in
// loaded from a folder apart from its host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "fake_browser.h"
#include "fake_message_center.h"
#include "frame/np_interface.h"

namespace {

std::wstring PluginPath() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"zezo_daduz.dll";
}

std::wstring VersionString(const std::vector<char>& info, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    std::wstring key = std::wstring(L"\\StringFileInfo\\080404b0\\") + name;
    if (!VerQueryValueW(info.data(), key.c_str(), &value, &length) || !value) return L"";
    return static_cast<const wchar_t*>(value);
}

struct Exports {
    NP_GetEntryPointsFunc getEntryPoints;
    NP_InitializeFunc initialize;
    NP_ShutdownFunc shutdown;
    NP_GetMIMEDescriptionFunc mimeDescription;
};

Exports Bind(HMODULE module) {
    return {reinterpret_cast<NP_GetEntryPointsFunc>(GetProcAddress(module, "NP_GetEntryPoints")),
            reinterpret_cast<NP_InitializeFunc>(GetProcAddress(module, "NP_Initialize")),
            reinterpret_cast<NP_ShutdownFunc>(GetProcAddress(module, "NP_Shutdown")),
            reinterpret_cast<NP_GetMIMEDescriptionFunc>(GetProcAddress(module, "NP_GetMIMEDescription"))};
}

// The plug-in at `path`, loaded and embedded as a browser does, up to NPP_SetWindow with
// `page` as the browser's window. Check HasFatalFailure() after it.
struct Embedded {
    HMODULE module = nullptr;
    Exports np = {};
    NPPluginFuncs funcs = {};
    NPP_t npp = {};
};

void LoadAndEmbed(const std::wstring& path, FakeBrowser& browser, HWND page, Embedded* e) {
    e->module = LoadLibraryW(path.c_str());
    ASSERT_NE(e->module, nullptr);
    e->np = Bind(e->module);
    ASSERT_TRUE(e->np.getEntryPoints && e->np.initialize && e->np.shutdown && e->np.mimeDescription);
    EXPECT_STREQ(e->np.mimeDescription(), "application/x-npulozezodaduz");
    e->funcs.size = sizeof e->funcs;
    ASSERT_EQ(e->np.getEntryPoints(&e->funcs), NPERR_NO_ERROR);
    ASSERT_EQ(e->np.initialize(browser.table()), NPERR_NO_ERROR);
    char mime[] = "application/x-npulozezodaduz";
    ASSERT_EQ(e->funcs.newp(mime, &e->npp, NP_EMBED, 0, nullptr, nullptr, nullptr), NPERR_NO_ERROR);
    NPWindow window = {};
    window.window = page;
    EXPECT_EQ(e->funcs.setwindow(&e->npp, &window), NPERR_NO_ERROR);
}

}  // namespace

TEST(ModuleLoad, VersionResourceNamesTheMimeType) {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(PluginPath().c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(PluginPath().c_str(), 0, size, info.data()));
    EXPECT_EQ(VersionString(info, L"MIMEType"), L"application/x-npulozezodaduz");
    EXPECT_EQ(VersionString(info, L"OriginalFilename"), L"zezo_daduz.dll");
    EXPECT_EQ(VersionString(info, L"InternalName"), L"zezo_daduz.dll");
    EXPECT_EQ(VersionString(info, L"FileOpenName"), L"zezo_daduz.dll");
    EXPECT_EQ(VersionString(info, L"ProductName"), L"Ulo Zezo Daduz");
    EXPECT_EQ(VersionString(info, L"FileDescription"), L"Ulo New Mail Notify");
    EXPECT_EQ(VersionString(info, L"FileVersion"), L"1, 0, 1, 1029");

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010405u);   // 1.0.1.1029
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
}

TEST(ModuleLoad, FullInstanceLifeSurvivesAnUnloadAndReload) {
    FakeBrowser browser;
    HWND page = CreateWindowExW(0, L"STATIC", L"page", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Embedded e;
        LoadAndEmbed(PluginPath(), browser, page, &e);
        if (HasFatalFailure()) return;
        HMODULE module = e.module;
        Exports& np = e.np;
        NPPluginFuncs& funcs = e.funcs;
        NPP_t& npp = e.npp;
        // The hidden window is there, titled and findable, in this process.
        HWND hidden = FindWindowW(L"CreateInstanceInZezoDaduzWindowClass",
                                  L"{326CBDFC-CB6F-4F86-8F14-EF8EB280DF59}");
        EXPECT_NE(hidden, nullptr);

        NPObject* scriptable = nullptr;
        ASSERT_EQ(funcs.getvalue(&npp, NPPVpluginScriptableNPObject, &scriptable), NPERR_NO_ERROR);
        ASSERT_NE(scriptable, nullptr);
        EXPECT_EQ(scriptable->_class->structVersion, 3u);
        browser.table()->releaseobject(scriptable);

        EXPECT_EQ(funcs.destroy(&npp, nullptr), NPERR_NO_ERROR);
        EXPECT_FALSE(IsWindow(hidden));
        EXPECT_EQ(np.shutdown(), NPERR_NO_ERROR);
        EXPECT_TRUE(FreeLibrary(module));
    }
    DestroyWindow(page);
}

namespace {

// A fresh folder apart from the test program's, removed again (as far as nothing in it is
// still loaded) when the object goes.
class FolderApart {
public:
    FolderApart() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"zezo-apart-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path_.c_str(), nullptr);
    }
    ~FolderApart() {
        for (const std::wstring& file : files_) DeleteFileW(file.c_str());
        RemoveDirectoryW(path_.c_str());
    }
    std::wstring Copy(const std::wstring& from, const wchar_t* name) {
        std::wstring to = path_ + L"\\" + name;
        EXPECT_TRUE(CopyFileW(from.c_str(), to.c_str(), FALSE)) << "copying to " << std::string(to.begin(), to.end());
        files_.push_back(to);
        return to;
    }

private:
    std::wstring path_;
    std::vector<std::wstring> files_;
};

std::wstring BinFile(const wchar_t* name) {
    std::wstring plugin = PluginPath();
    return plugin.substr(0, plugin.find_last_of(L"\\/") + 1) + name;
}

}  // namespace

TEST(ModuleLoad, PluginInAFolderApartFindsTheLibraryBesideItself) {
    // The folder of the test program holds a notification library of its own (the
    // stand-in); the one beside the plug-in is the recording library, which only it has.
    FolderApart folder;
    const std::wstring plugin = folder.Copy(PluginPath(), L"zezo_daduz.dll");
    const std::wstring library = folder.Copy(BinFile(L"notify_recorder.dll"), L"RizedoRuvo.dll");
    FakeMessageCenter center;   // found by either library, so nothing is started
    FakeBrowser browser;

    Embedded e;
    LoadAndEmbed(plugin, browser, GetDesktopWindow(), &e);
    if (HasFatalFailure()) return;
    NPPluginFuncs& funcs = e.funcs;
    NPP_t& npp = e.npp;
    NPObject* scriptable = nullptr;
    ASSERT_EQ(funcs.getvalue(&npp, NPPVpluginScriptableNPObject, &scriptable), NPERR_NO_ERROR);

    NPVariant result;
    ASSERT_TRUE(browser.Invoke(scriptable, "MailGetInfos", {BoolArg(true)}, &result));
    EXPECT_TRUE(result.type == NPVariantType_Bool && result.value.boolValue);
    EXPECT_TRUE(center.WaitForBlocks(3));   // registration, then the request

    // The library the plug-in loaded is the one beside it.
    HMODULE loaded = GetModuleHandleW(L"RizedoRuvo.dll");
    ASSERT_NE(loaded, nullptr);
    wchar_t loadedPath[MAX_PATH] = {};
    GetModuleFileNameW(loaded, loadedPath, MAX_PATH);
    EXPECT_EQ(lstrcmpiW(loadedPath, library.c_str()), 0)
        << std::string(loadedPath, loadedPath + lstrlenW(loadedPath));
    EXPECT_NE(GetProcAddress(loaded, "RecorderWindowQueries"), nullptr);

    browser.table()->releaseobject(scriptable);
    EXPECT_EQ(funcs.destroy(&npp, nullptr), NPERR_NO_ERROR);
    FakeMessageCenter::PumpPending();
    EXPECT_EQ(e.np.shutdown(), NPERR_NO_ERROR);
    EXPECT_TRUE(FreeLibrary(e.module));
}
