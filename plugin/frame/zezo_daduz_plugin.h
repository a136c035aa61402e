// The instance of one embedding of the mail-check plug-in: owns its hidden window (where the
// message center posts), the page's scriptable object, the notification library handle and
// the message-center client.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "controller/notify_library_api.h"
#include "frame/plugin_base.h"
#include "link/message_center_client.h"
#include "link/notify_interfaces.h"

class ZezoDaduzScriptObject;

class ZezoDaduzPlugin : public PluginBase,
                        public SE_NOTIFY::ReceiverDelegate,
                        public SE_NOTIFY::IUloSeNotifyEvent {
public:
    ZezoDaduzPlugin();
    ~ZezoDaduzPlugin() override;
    ZezoDaduzPlugin(const ZezoDaduzPlugin&) = delete;
    ZezoDaduzPlugin& operator=(const ZezoDaduzPlugin&) = delete;

    // NPP calls
    NPError Init(NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                 NPSavedData* saved) override;
    NPError UnInit(NPSavedData** save) override;
    NPError SetWindow(NPWindow* npWindow) override;
    NPError GetValue(NPPVariable variable, void* value) override;

    // SE_NOTIFY::ReceiverDelegate
    std::wstring GetReceiverName() override;
    HWND GetReceiverWindow() override;

    // SE_NOTIFY::IUloSeNotifyEvent: routing of one received notification.
    void OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) override;

    // Message-center actions requested by page script; each answers 0 (request sent) or
    // 256 (message center not reachable, nothing sent). Virtual so that tests of the page
    // methods can watch them.
    bool LoadNotifyLibrary();
    virtual HWND EnsureMessageCenter(bool forced);
    virtual uint16_t MailAddAccout();
    virtual uint16_t MailSetting();
    virtual uint16_t MailGetInfos(bool forced);
    virtual uint16_t MailRead(int32_t accountId);

    // The instance a hidden window belongs to, or null.
    static ZezoDaduzPlugin* FromWindow(HWND window);
    // The same for a hidden window in its own procedure, without asking the system for the
    // property: the instance is also kept in the window's own extra bytes.
    static ZezoDaduzPlugin* FromHiddenWindow(HWND window);

    // The hidden window is going (WM_NCDESTROY): nothing may use its handle any more.
    void HiddenWindowGone(HWND window);
    // The page's object has been deallocated by the browser.
    void ScriptObjectGone();

    // Instances alive in this process (made and not yet deleted).
    static int LiveCount();

    ZezoDaduzScriptObject* scriptObject = nullptr;
    HWND hiddenWindow = nullptr;
    HMODULE notifyLibrary = nullptr;
    LoadNotifyExeFunc loadNotifyExe = nullptr;
    GetNotifyExeWndFunc getNotifyExeWnd = nullptr;
    MessageCenterClient client;
    HWND lastMessageCenterWindow = nullptr;

private:
    friend PluginBase* CreateZezoDaduzPlugin();

    ZezoDaduzScriptObject* CreateScriptObject(NPP instance);
    // Deletes an instance made by the factory once NPP_Destroy has run and the browser has
    // released its object: nothing can reach it any more.
    void DeleteIfUnused();

    bool madeByFactory_ = false;
    bool tornDown_ = false;
    bool scriptObjectAlive_ = false;
};

PluginBase* CreateZezoDaduzPlugin();
