// Small XML text helpers for the link: escaping values written into a message, and a cheap
// nesting check run on received text before the parser sees it.
#pragma once

#include <string>

// The text with & < > ' " replaced by their entities and tab, LF and CR by character
// references, fit for an attribute value in either kind of quotes or for element text.
std::wstring EscapeXml(const std::wstring& text);

// Whether an XML document can hold every character of the text, escaped or not: no NUL or
// other control character but tab, LF and CR, no unpaired surrogate, no U+FFFE or U+FFFF.
bool XmlCanCarry(const std::wstring& text);

// Whether the elements of the (UTF-8) text nest no deeper than maxDepth. Errs on the side of
// "too deep": it never reports a depth below the one the parser would recurse to. An XML
// declaration inside an element (which the parser reads differently) counts as too deep.
bool NestingWithin(const std::string& text, int maxDepth);
