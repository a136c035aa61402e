/*
 * Reads and writes length-prefixed native-messaging frames through abstract byte sources and
 * sinks. ReadFrame reads the 4-byte length, then either the body or, when it is over the limit,
 * discards the body so the stream stays aligned. OutgoingMessages splits an over-limit JSON text
 * into parts, adding up each character's escaped size against a budget. WriteFrame writes one
 * message after its prefix.
 */
#include "bridge/native_messaging.h"

#include <cstring>

#include "bridge/json_value.h"

namespace {

bool ReadExactly(ByteSource& source, char* buffer, size_t size) {
    while (size > 0) {
        const size_t got = source.Read(buffer, size);
        // A zero read means the input ended; a read that claims more than was asked is handled the
        // same way.
        if (got == 0 || got > size) return false;
        buffer += got;
        size -= got;
    }
    return true;
}

bool Discard(ByteSource& source, uint32_t size) {
    char buffer[65536];
    // Dropped bytes are read in steps no larger than the 64 KiB stack buffer.
    while (size > 0) {
        const size_t step = size < sizeof buffer ? size : sizeof buffer;
        if (!ReadExactly(source, buffer, step)) return false;
        size -= static_cast<uint32_t>(step);
    }
    return true;
}

// Bytes that the character at json[at] takes once written inside a JSON string, and how many
// source bytes it spans.
void EscapedCharacter(const std::string& json, size_t at, size_t* sourceBytes, size_t* escapedBytes) {
    const unsigned char c = static_cast<unsigned char>(json[at]);
    if (c < 0x80) {
        *sourceBytes = 1;
        *escapedBytes = (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t') ? 2 : c < 0x20 ? 6 : 1;
        return;
    }
    size_t length = 1;
    while (at + length < json.size() && (static_cast<unsigned char>(json[at + length]) & 0xC0) == 0x80) ++length;
    *sourceBytes = length;
    *escapedBytes = length + 2;  // a broken sequence is written as U+FFFD (3 bytes) at worst
}

std::string PartMessage(uint32_t chunkNumber, size_t part, size_t parts, const std::string& piece) {
    std::string message = "{\"chunk\":" + std::to_string(chunkNumber) + ",\"part\":" + std::to_string(part) +
                          ",\"parts\":" + std::to_string(parts) + ",\"text\":";
    AppendJsonString(message, piece);
    message += '}';
    return message;
}

constexpr size_t kPartOverhead = 96;  // the part's own fields around its text

}  // namespace

IncomingFrame ReadFrame(ByteSource& source, uint32_t limit) {
    IncomingFrame frame;
    uint32_t length = 0;
    if (!ReadExactly(source, reinterpret_cast<char*>(&length), sizeof length)) return frame;
    frame.declaredLength = length;
    if (length > limit) {
        // If the input ends while the body is being dropped, the frame is End.
        frame.status = Discard(source, length) ? FrameStatus::TooLarge : FrameStatus::End;
        return frame;
    }
    frame.text.resize(length);
    if (length && !ReadExactly(source, &frame.text[0], length)) {
        // Input ended inside the body: the frame keeps its default End status and holds no text.
        frame.text.clear();
        return frame;
    }
    frame.status = FrameStatus::Message;
    return frame;
}

std::vector<std::string> OutgoingMessages(const std::string& json, uint32_t chunkNumber, size_t limit) {
    if (json.size() <= limit) return {json};
    // Room for one piece's escaped text: the limit minus the part's own fields, or half the limit
    // when it is too small for that; a limit of 1000 gives 904.
    const size_t budget = limit > kPartOverhead * 2 ? limit - kPartOverhead : limit / 2;
    std::vector<std::string> pieces;
    size_t start = 0, escaped = 0;
    for (size_t at = 0; at < json.size();) {
        size_t sourceBytes, escapedBytes;
        EscapedCharacter(json, at, &sourceBytes, &escapedBytes);
        // A piece closes before the character that would pass the budget but is never left empty,
        // so a character larger than the budget still moves forward.
        if (escaped + escapedBytes > budget && at > start) {
            pieces.push_back(json.substr(start, at - start));
            start = at;
            escaped = 0;
        }
        escaped += escapedBytes;
        at += sourceBytes;
    }
    pieces.push_back(json.substr(start));
    std::vector<std::string> messages;
    messages.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        messages.push_back(PartMessage(chunkNumber, i, pieces.size(), pieces[i]));
    }
    return messages;
}

bool WriteFrame(ByteSink& sink, const std::string& message) {
    // The length goes out in the machine's byte order, as the browser reads it; an empty message
    // is the prefix alone.
    const uint32_t length = static_cast<uint32_t>(message.size());
    return sink.Write(&length, sizeof length) && (message.empty() || sink.Write(message.data(), message.size()));
}
