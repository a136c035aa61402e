/*
 * Reads a message's Action attributes and Data text as wide strings, converting the parser's UTF-8
 * text. A null text, a missing element or a missing attribute each give an empty string.
 */
#include "link/message_readers.h"

#include "base/text_conversion.h"
#include "link/protocol.h"

std::wstring ReceivedText(const char* text) { return text ? Utf8ToWide(text) : std::wstring(); }

std::wstring ReadActionAttribute(TiXmlHandle root, const char* attributeName) {
    TiXmlElement* action = root.FirstChild(kActionElement).ToElement();
    return action ? ReceivedText(action->Attribute(attributeName)) : std::wstring();
}

std::wstring ReadDataText(TiXmlHandle root) {
    TiXmlElement* data = root.FirstChild(kDataElement).ToElement();
    return data ? ReceivedText(data->GetText()) : std::wstring();
}
