/*
 * Parses a received text with TinyXML the way the plug-in does: the text is cut at its first NUL,
 * converted to UTF-8 and read as UTF-8 under a depth bound chosen by the caller. The result
 * records whether the document parsed, whether it was refused for nesting too deep, how deep the
 * built tree is, and the Name and URL of the root's first Action child.
 */
#include "reference_reading.h"

#include <utility>
#include <vector>

#include <windows.h>

#include "tinyxml.h"

namespace {

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size : 0, '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

std::wstring ToWide(const char* utf8) {
    if (!utf8 || !*utf8) return std::wstring();
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(size > 0 ? size : 0, L'\0');
    if (size > 0) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], size);
    // The -1 length makes the converted text include its terminator, so the wide string ends in a
    // NUL that has to be dropped.
    if (!out.empty()) out.pop_back();
    return out;
}

// Measured without recursion: the tree may be as deep as the bound allows.
int TreeDepth(const TiXmlNode* root) {
    int deepest = 0;
    // Explicit stack of (node, depth) pairs. The root counts as 1 and each child element as one
    // more, so a root holding only an Action gives 2.
    std::vector<std::pair<const TiXmlNode*, int>> pending = {{root, 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        if (depth > deepest) deepest = depth;
        for (const TiXmlElement* child = node->FirstChildElement(); child; child = child->NextSiblingElement())
            pending.push_back({child, depth + 1});
    }
    return deepest;
}

}  // namespace

ReferenceReading ReadAsThePluginDoes(const std::wstring& text, int maxDepth) {
    ReferenceReading reading;
    // Building a new wstring from c_str() drops everything from the first NUL unit on, which is
    // the cut the plug-in makes.
    const std::string utf8 = ToUtf8(std::wstring(text.c_str()));
    // An empty text, or one that starts with a NUL, is never parsed and comes back with parsed and
    // tooDeep both false.
    if (utf8.empty()) return reading;
    TiXmlDocument document;
    document.SetMaxElementDepth(maxDepth);
    document.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error()) {
        // Only the nesting error sets tooDeep; any other parse error leaves both flags false.
        reading.tooDeep = document.ErrorId() == TiXmlBase::TIXML_ERROR_NESTING_TOO_DEEP;
        return reading;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (!root) return reading;
    reading.parsed = true;
    reading.depth = TreeDepth(root);
    if (const TiXmlElement* action = root->FirstChildElement("Action")) {
        reading.actionName = ToWide(action->Attribute("Name"));
        reading.url = ToWide(action->Attribute("URL"));
    }
    return reading;
}
