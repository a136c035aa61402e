// The plug-in's side of a notification: the instance must be live, and the page functions
// that the routing calls are called in the instance's page. A reference on the page's object
// is held throughout: page script run from here may tear the instance down and drop every
// other reference.
#include <string>

#include "frame/browser_funcs.h"
#include "frame/zezo_daduz_plugin.h"
#include "script/page_callbacks.h"
#include "script/zezo_daduz_script_object.h"

namespace {

class PluginPageCalls : public PageCalls {
public:
    PluginPageCalls(ZezoDaduzPlugin* plugin, HWND window)
        : plugin_(plugin), window_(window), object_(plugin->scriptObject) {
        NPN_RetainObject(object_);
    }
    ~PluginPageCalls() override { NPN_ReleaseObject(object_); }
    PluginPageCalls(const PluginPageCalls&) = delete;
    PluginPageCalls& operator=(const PluginPageCalls&) = delete;

    void GetMailInfo(TiXmlHandle root) override { CallGetMailInfo(object_, root); }
    void OpenUrl(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                 int32_t openType) override {
        CallOpenUrl(object_, url, sessionId, frameId, openType);
    }
    void AutoLoginWebForm(const std::wstring& sessionId, int32_t frameId, int32_t openType,
                          const std::wstring& data) override {
        CallAutoLoginWebForm(object_, sessionId, frameId, openType, data);
    }
    void AutoLoginURL(const std::wstring& url, const std::wstring& sessionId, int32_t frameId,
                      int32_t openType, const std::wstring& data) override {
        CallAutoLoginURL(object_, url, sessionId, frameId, openType, data);
    }
    // The instance is torn down once page script has dropped its object or window.
    bool SessionLive() const override {
        return plugin_->scriptObject == object_ && plugin_->hiddenWindow == window_;
    }

private:
    ZezoDaduzPlugin* plugin_;
    HWND window_;
    ZezoDaduzScriptObject* object_;
};

}  // namespace

void ZezoDaduzPlugin::OnNotifyEvent(HWND window, const std::wstring& actionName, TiXmlHandle root) {
    if (!root.ToNode()) return;
    // This instance's own hidden window names this instance; only another window needs the
    // property looked up.
    ZezoDaduzPlugin* plugin = window && window == hiddenWindow ? this : FromWindow(window);
    if (!plugin || !plugin->window || !plugin->scriptObject) return;
    PluginPageCalls page(plugin, window);
    plugin->RouteNotification(actionName, root, page);
}
