#include "link/received_message.h"

#include "base/text_conversion.h"
#include "link/message_readers.h"
#include "link/protocol.h"

namespace {

// The payload's text, up to its first NUL unit, as UTF-8: converted straight from where the
// payload lies (the mapped view) into one string of exactly the converted size.
std::string PayloadUtf8(const void* payload, size_t length) {
    const auto* units = static_cast<const wchar_t*>(payload);
    const size_t whole = length / 2;
    const auto lastByte = length % 2 ? static_cast<const unsigned char*>(payload)[length - 1] : 0;
    if (!lastByte) return WideToUtf8UpToNul(units, whole);
    // An odd length: the last byte is the low byte of one more unit. Malformed, so rare:
    // a copy is fine here.
    std::wstring text(units, whole);
    text += static_cast<wchar_t>(lastByte);
    return WideToUtf8UpToNul(text.data(), text.size());
}

}  // namespace

ReceivedMessage::ReceivedMessage(const std::wstring& text)
    : ReceivedMessage(text.data(), text.size() * sizeof(wchar_t)) {}

ReceivedMessage::ReceivedMessage(const void* payload, size_t length) {
    if (payload && length) Parse(PayloadUtf8(payload, length));
}

void ReceivedMessage::Parse(const std::string& utf8) {
    if (utf8.empty()) return;
    // The parser recurses once per level of nesting, and refuses to go deeper than this.
    document_.SetMaxElementDepth(kMaxReceivedNesting);
    // The text is UTF-8 because it was just made so; an encoding that the message's own
    // declaration names (or the lack of one) would make the parser turn character
    // references into single bytes.
    document_.Parse(utf8.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document_.Error()) {
        // The parser keeps what it read before the error; none of it is trusted.
        document_.Clear();
        return;
    }
    root_ = document_.FirstChildElement();
    if (root_) actionName_ = ReadActionAttribute(TiXmlHandle(root_), kNameAttribute);
}
