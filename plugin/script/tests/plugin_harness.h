// A plug-in instance as a page sees it, for the page-method, page-callback and dispatch
// tests: the fake browser installed, an instance whose message-center actions are recorded
// (and answer chosen codes), its hidden window and its scriptable object.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "fake_browser.h"
#include "frame/entry_points.h"
#include "base/log.h"
#include "frame/zezo_daduz_plugin.h"
#include "script/zezo_daduz_script_object.h"

// The instance with its four actions and EnsureMessageCenter watched.
class RecordingPlugin : public ZezoDaduzPlugin {
public:
    HWND EnsureMessageCenter(bool forced) override {
        ensureCalls.push_back(forced);
        if (onEnsure) onEnsure();
        return messageCenter;
    }
    uint16_t MailAddAccout() override { actions.push_back("MailAddAccout"); return actionCode; }
    uint16_t MailSetting() override { actions.push_back("MailSetting"); return actionCode; }
    uint16_t MailGetInfos(bool forced) override {
        actions.push_back(forced ? "MailGetInfos(true)" : "MailGetInfos(false)");
        return actionCode;
    }
    uint16_t MailRead(int32_t accountId) override {
        actions.push_back("MailRead(" + std::to_string(accountId) + ")");
        return actionCode;
    }

    HWND messageCenter = nullptr;        // what EnsureMessageCenter answers
    uint16_t actionCode = 0;             // what the four actions answer
    std::function<void()> onEnsure;       // runs inside EnsureMessageCenter
    std::vector<bool> ensureCalls;
    std::vector<std::string> actions;
};

// Reads the diagnostic log's lines back.
class LogCapture {
public:
    LogCapture() : file_(std::tmpfile()) { AttachLogSink(file_); }
    ~LogCapture() { AttachLogSink(nullptr); }
    std::vector<std::string> Lines() {
        std::fflush(file_);
        std::rewind(file_);
        std::vector<std::string> lines;
        char line[4096];
        while (std::fgets(line, sizeof line, file_)) lines.push_back(line);
        std::fseek(file_, 0, SEEK_END);
        return lines;
    }
    // Lines whose "[category] text" part is exactly the given one.
    int Count(const std::string& category, const std::string& text) {
        int count = 0;
        for (const std::string& line : Lines())
            if (line.find("] [" + category + "] " + text + "\n") != std::string::npos) ++count;
        return count;
    }

    // Lines of a category, whatever their text.
    int CountCategory(const std::string& category) {
        int count = 0;
        for (const std::string& line : Lines())
            if (line.find("] [" + category + "] ") != std::string::npos) ++count;
        return count;
    }

private:
    std::FILE* file_;
};

// One embedding: Init, SetWindow with a browser window, and the page's object requested.
class PluginHarness {
public:
    explicit PluginHarness(bool withScriptObject = true) {
        NP_Initialize(fake.table());
        NP_GetEntryPoints(&entries);
        plugin.Init(&npp, 1, 0, nullptr, nullptr, nullptr);
        browserWindow.window = GetDesktopWindow();
        plugin.SetWindow(&browserWindow);
        if (withScriptObject) RequestScriptObject();
    }
    ~PluginHarness() {
        if (!destroyed) entries.destroy(&npp, nullptr);
        if (pageReference) fake.table()->releaseobject(pageReference);
    }

    // NPP_GetValue for the scriptable object; the page keeps the reference it is handed.
    NPObject* RequestScriptObject() {
        NPObject* object = nullptr;
        if (entries.getvalue(&npp, NPPVpluginScriptableNPObject, &object) == NPERR_NO_ERROR)
            pageReference = object;
        return object;
    }
    // NPP_Destroy, as the browser calls it.
    void Destroy() {
        destroyed = true;
        entries.destroy(&npp, nullptr);
    }
    // The page drops its reference to the object.
    void DropPageReference() {
        NPObject* object = pageReference;
        pageReference = nullptr;
        if (object) fake.table()->releaseobject(object);
    }
    // Calls a page method as page script would; the result variant is returned.
    NPVariant Call(const std::string& method, const std::vector<NPVariant>& args, bool* completed = nullptr) {
        NPVariant result;
        bool ok = fake.Invoke(pageReference, method, args, &result);
        if (completed) *completed = ok;
        return result;
    }

    FakeBrowser fake;
    LogCapture log;
    NPPluginFuncs entries = {};
    NPP_t npp = {};
    NPWindow browserWindow = {};
    RecordingPlugin plugin;
    NPObject* pageReference = nullptr;
    bool destroyed = false;
};
