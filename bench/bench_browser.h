// A lean browser for the benchmark: the browser functions the plug-in calls, with identifiers
// interned the way a browser does, and a page window object whose functions only count their
// calls and remember the length of the first text argument. Nothing is copied on a page call,
// so the figures measure the plug-in, not the stand-in.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "frame/np_interface.h"

class BenchBrowser {
public:
    BenchBrowser();   // one at a time
    ~BenchBrowser();
    BenchBrowser(const BenchBrowser&) = delete;
    BenchBrowser& operator=(const BenchBrowser&) = delete;

    NPNetscapeFuncs* table() { return &funcs_; }
    NPIdentifier StringId(const std::string& name);
    std::string NameOf(NPIdentifier id) const;

    // What the page saw: calls of its functions, and the text the last call carried first.
    uint64_t pageCalls = 0;
    uint32_t lastTextLength = 0;
    std::string lastFunction;
    // When set, runs inside each page call with the first text argument (for checking).
    std::function<void(const char* text, uint32_t length)> onText;

private:
    friend struct BenchBrowserEntries;
    NPNetscapeFuncs funcs_{};
    NPClass windowClass_{};
    NPObject* window_ = nullptr;
    std::map<std::string, std::unique_ptr<std::string>> ids_;
};
