// The page's script engine: a Duktape heap with the page environment (plugin, host.exit,
// host.destroyPlugin, host.embedPlugin, setTimeout/clearTimeout, console.log), the page's window object for
// the plug-in, and the running of the page script.
#pragma once

#include <functional>
#include <string>

#include "duktape.h"
#include "event_loop.h"
#include "frame/np_interface.h"

class PageRuntime {
public:
    bool Create(EventLoop* loop, std::string* error);
    ~PageRuntime() { Destroy(); }
    void Destroy();   // drops the window object and the heap

    // The host's reference to the page's window object (an NPObject for the global object).
    NPObject* windowObject() const { return windowObject_; }
    // Makes the plug-in's scriptable object the page's global `plugin`.
    void InstallPlugin(NPObject* scriptable);
    // What host.destroyPlugin([object]) does: destroys the instance of the object (null: the
    // page's `plugin`); answers whether an instance was destroyed.
    void SetDestroyPlugin(std::function<bool(NPObject*)> destroy) { destroyPlugin_ = std::move(destroy); }
    // What host.embedPlugin() does: a further embedding's scriptable object (a reference the
    // caller owns), or null with the reason.
    void SetEmbedPlugin(std::function<NPObject*(std::string*)> embed) { embedPlugin_ = std::move(embed); }

    // Compiles and runs the page script (UTF-8 source); errors end the page.
    void RunScript(const std::string& source, const std::string& fileName);
    // NPN_Evaluate: runs script text in the page's global scope.
    bool Evaluate(const NPString& script, NPVariant* result);

private:
    static duk_ret_t ConsoleLog(duk_context* ctx);
    static duk_ret_t ConsoleError(duk_context* ctx);
    static duk_ret_t HostExit(duk_context* ctx);
    static duk_ret_t HostDestroyPlugin(duk_context* ctx);
    static duk_ret_t HostEmbedPlugin(duk_context* ctx);
    static duk_ret_t SetTimeout(duk_context* ctx);
    static duk_ret_t ClearTimeout(duk_context* ctx);
    void InstallGlobals();
    void OnTimer(uint32_t id);

    duk_context* ctx_ = nullptr;
    EventLoop* loop_ = nullptr;
    NPObject* windowObject_ = nullptr;
    std::function<bool(NPObject*)> destroyPlugin_;
    std::function<NPObject*(std::string*)> embedPlugin_;
};

// Prints the error on top of the stack (with its stack trace) as an uncaught error of the
// page and ends the page with the script-error status; pops it. An error raised while the
// page is already ending (host.exit, time limit) is how script is stopped and is not reported.
void ReportUncaughtError(duk_context* ctx, const char* where);
