// One received message text, parsed: the root element and the "Name" of its "Action" child.
// A text nested too deeply or not well-formed counts as no document at all: empty root,
// empty action name.
#pragma once

#include <string>

#include "tinyxml.h"

class ReceivedMessage {
public:
    // The text up to its first NUL is parsed as UTF-8, whatever encoding it declares.
    explicit ReceivedMessage(const std::wstring& text);
    ReceivedMessage(const ReceivedMessage&) = delete;
    ReceivedMessage& operator=(const ReceivedMessage&) = delete;

    bool parsed() const { return root_ != nullptr; }
    TiXmlHandle root() const { return TiXmlHandle(root_); }
    const std::wstring& actionName() const { return actionName_; }

private:
    TiXmlDocument document_;
    TiXmlElement* root_ = nullptr;
    std::wstring actionName_;
};
