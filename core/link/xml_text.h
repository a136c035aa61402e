// Small XML text helpers for the link: what may be written into a message, and how.
#pragma once

#include <string>

// The text with & < > ' " replaced by their entities and tab, LF and CR by character
// references, fit for an attribute value in either kind of quotes or for element text.
std::wstring EscapeXml(const std::wstring& text);

// Whether an XML document can hold every character of the text, escaped or not: no NUL or
// other control character but tab, LF and CR, no unpaired surrogate, no U+FFFE or U+FFFF.
bool XmlCanCarry(const std::wstring& text);
