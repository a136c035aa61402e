// TinyXML's own reading of a received text, the way the plug-in parses it (cut at the first
// NUL, converted to UTF-8, read as UTF-8), with a depth bound of the caller's choice. With a
// bound far above the plug-in's, it tells how deep the tree that the parser builds really is.
#pragma once

#include <string>

struct ReferenceReading {
    bool parsed = false;        // a document without error
    bool tooDeep = false;       // refused for nesting beyond the bound
    int depth = 0;              // of the tree built, when parsed (root = 1)
    std::wstring actionName;    // "Name" of the root's first "Action" child
    std::wstring url;           // its "URL"
};

ReferenceReading ReadAsThePluginDoes(const std::wstring& text, int maxDepth);
