// What the fuzzer demands of everything the plug-in hands out: page-call strings in valid
// UTF-8, and requests that are well-formed XML documents.
#pragma once

#include <string>

// Whether bytes are valid UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& bytes);

// Whether a UTF-16 text is one well-formed XML document: an optional declaration, one root
// element, properly nested and closed elements, attribute values quoted and free of '<',
// unique attribute names per element, only the five predefined entities and character
// references to allowed characters, comments and processing instructions where allowed,
// and only characters XML allows (paired surrogates, no controls but tab, LF and CR).
// When it is not, `why` says where it failed.
bool IsWellFormedXml(const std::wstring& text, std::string* why = nullptr);
