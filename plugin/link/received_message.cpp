#include "link/received_message.h"

#include "frame/text_conversion.h"
#include "link/message_readers.h"
#include "link/protocol.h"

ReceivedMessage::ReceivedMessage(const std::wstring& text) {
    std::string utf8 = WideToUtf8(std::wstring(text.c_str()));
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
