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
    // The same for a block's payload of `length` bytes of UTF-16LE, read where it lies (an
    // odd last byte is the low byte of one more unit). Only the UTF-8 form is copied, and it
    // is freed once parsed.
    ReceivedMessage(const void* payload, size_t length);
    ReceivedMessage(const ReceivedMessage&) = delete;
    ReceivedMessage& operator=(const ReceivedMessage&) = delete;

    bool parsed() const { return root_ != nullptr; }
    TiXmlHandle root() const { return TiXmlHandle(root_); }
    const std::wstring& actionName() const { return actionName_; }

private:
    void Parse(const std::string& utf8);

    TiXmlDocument document_;
    TiXmlElement* root_ = nullptr;
    std::wstring actionName_;
};
