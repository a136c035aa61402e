/*
 * Drives one plug-in instance through the NPP calls of the function table it was given. New marks
 * it alive only on success, SetWindow and GetScriptableObject need it alive, and Destroy ends it
 * once; after that every call returns NPERR_INVALID_INSTANCE_ERROR.
 */
#include "plugin_instance.h"

#include <vector>

#include "browser_table.h"

namespace {
// The embed element's attributes as a page would give them.
const char kTypeAttribute[] = "type";
const char kWidthAttribute[] = "width";
const char kHeightAttribute[] = "height";
const char kZeroSize[] = "0";
}  // namespace

NPError PluginInstance::New(const std::string& mimeType) {
    if (!funcs_.newp) return NPERR_INVALID_FUNCTABLE_ERROR;
    // NPP_New takes a writable char*, so the type is copied into a null-terminated buffer that
    // lives until the call returns.
    std::vector<char> type(mimeType.begin(), mimeType.end());
    type.push_back('\0');
    char* argn[] = {const_cast<char*>(kTypeAttribute), const_cast<char*>(kWidthAttribute),
                    const_cast<char*>(kHeightAttribute)};
    char* argv[] = {type.data(), const_cast<char*>(kZeroSize), const_cast<char*>(kZeroSize)};
    // Names and values pair up by index, so the plug-in sees an embed with the type and width and
    // height of "0"; no saved data is passed.
    NPError result = funcs_.newp(type.data(), &npp_, NP_EMBED, 3, argn, argv, nullptr);
    alive_ = result == NPERR_NO_ERROR;
    return result;
}

NPError PluginInstance::SetWindow(HWND window) {
    if (!alive_ || !funcs_.setwindow) return NPERR_INVALID_INSTANCE_ERROR;
    RECT client{};
    GetClientRect(window, &client);
    window_.window = window;
    window_.x = 0;
    window_.y = 0;
    // The plug-in gets the window at its origin with the client area's size, and a clip rectangle
    // (top, left, bottom, right) that covers all of it.
    window_.width = static_cast<uint32_t>(client.right - client.left);
    window_.height = static_cast<uint32_t>(client.bottom - client.top);
    window_.clipRect = {0, 0, static_cast<uint16_t>(window_.height), static_cast<uint16_t>(window_.width)};
    window_.type = NPWindowTypeWindow;
    return funcs_.setwindow(&npp_, &window_);
}

NPError PluginInstance::GetScriptableObject(NPObject** object) {
    *object = nullptr;
    if (!alive_ || !funcs_.getvalue) return NPERR_INVALID_INSTANCE_ERROR;
    NPError result = funcs_.getvalue(&npp_, NPPVpluginScriptableNPObject, object);
    // Cleared on failure so a caller that checks only the pointer never releases whatever the
    // plug-in left there.
    if (result != NPERR_NO_ERROR) *object = nullptr;
    return result;
}

NPError PluginInstance::Destroy() {
    if (!alive_) return NPERR_INVALID_INSTANCE_ERROR;
    alive_ = false;  // first: a plug-in that calls back into the page during NPP_Destroy sees it gone
    if (!funcs_.destroy) return NPERR_INVALID_FUNCTABLE_ERROR;
    NPSavedData* saved = nullptr;
    NPError result = funcs_.destroy(&npp_, &saved);
    // Nothing is kept for a later instance; a plug-in that saved data gets its buffers back.
    if (saved) {
        // The buffer goes before the struct that points to it.
        if (saved->buf) browser::Table()->memfree(saved->buf);
        browser::Table()->memfree(saved);
    }
    return result;
}
