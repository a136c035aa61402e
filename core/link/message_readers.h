// Readers of fields of a received message, given a handle on its root element. A missing
// element or attribute reads as an empty text.
#pragma once

#include <string>

#include "tinyxml.h"

// The named attribute of the root's first "Action" child.
std::wstring ReadActionAttribute(TiXmlHandle root, const char* attributeName);

// The text of the root's first "Data" child.
std::wstring ReadDataText(TiXmlHandle root);

// A text taken out of a parsed message (received texts are parsed as UTF-8).
std::wstring ReceivedText(const char* text);
