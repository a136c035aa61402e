// The native-messaging wire: every message is a 32-bit length in the machine's byte order
// followed by that many bytes of UTF-8 JSON. The browser refuses a message from the host that
// is over 1 MB, so larger ones leave as numbered parts that the extension joins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge/bridge_protocol.h"

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Up to size bytes into buffer; 0 only at the end of the input.
    virtual size_t Read(void* buffer, size_t size) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // All of the bytes, or false.
    virtual bool Write(const void* data, size_t size) = 0;
};

enum class FrameStatus {
    Message,   // text holds the message
    TooLarge,  // its bytes were read and dropped; declaredLength says how many
    End,       // the input ended (before a length, or inside a message)
};

struct IncomingFrame {
    FrameStatus status = FrameStatus::End;
    uint32_t declaredLength = 0;
    std::string text;
};

// Reads one message. A message over limit is consumed without being kept, so that the next
// one is read from its real start.
IncomingFrame ReadFrame(ByteSource& source, uint32_t limit = kMaxIncomingMessageBytes);

// The framed messages that carry json: itself when it fits in limit bytes, otherwise parts
// {"chunk":N,"part":i,"parts":n,"text":"<piece of json>"} each within limit, split only between
// whole UTF-8 characters, whose texts joined in order give json back.
std::vector<std::string> OutgoingMessages(const std::string& json, uint32_t chunkNumber,
                                          size_t limit = kMaxOutgoingMessageBytes);

// Writes the length and the bytes; false when the sink failed.
bool WriteFrame(ByteSink& sink, const std::string& message);
