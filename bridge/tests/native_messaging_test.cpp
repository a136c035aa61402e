/*
 * Tests native-messaging framing, where each message is a 4-byte length in machine order followed
 * by its text. It covers reading with ReadFrame from a source that yields a few bytes at a time,
 * refusing oversized frames, and treating input that stops mid-frame as the end. It also checks
 * OutgoingMessages splitting a long message into numbered parts, and WriteFrame's byte layout.
 */
#include "bridge/native_messaging.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "bridge/json_value.h"

namespace {

// Hands out its bytes at most `step` at a time, as a pipe may.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes, size_t step = 7) : bytes_(std::move(bytes)), step_(step) {}
    size_t Read(void* buffer, size_t size) override {
        // Hands out the least of the request, the step and what remains. At the end it returns 0,
        // after which ReadFrame reports End.
        size_t n = std::min({size, step_, bytes_.size() - at_});
        std::memcpy(buffer, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string bytes_;
    size_t step_;
    size_t at_ = 0;
};

std::string Framed(const std::string& text, uint32_t declared) {
    // Copies declared's bytes as laid out in memory, so the prefix is in machine order. declared
    // may differ from the text's length, which lets tests build truncated frames.
    std::string bytes(reinterpret_cast<const char*>(&declared), 4);
    return bytes + text;
}
std::string Framed(const std::string& text) { return Framed(text, static_cast<uint32_t>(text.size())); }

TEST(NativeMessaging, ReadsMessagesOneAfterAnother) {
    // With the default step of 7, prefixes and texts cross read boundaries. A zero-length frame is
    // still a Message with empty text.
    MemorySource source(Framed("{\"a\":1}") + Framed("") + Framed("[2]"));
    IncomingFrame frame = ReadFrame(source);
    EXPECT_EQ(frame.status, FrameStatus::Message);
    EXPECT_EQ(frame.text, "{\"a\":1}");
    frame = ReadFrame(source);
    EXPECT_EQ(frame.status, FrameStatus::Message);
    EXPECT_EQ(frame.text, "");
    EXPECT_EQ(ReadFrame(source).text, "[2]");
    EXPECT_EQ(ReadFrame(source).status, FrameStatus::End);
}

TEST(NativeMessaging, DropsAMessageOverTheLimitAndReadsTheNextFromItsStart) {
    MemorySource source(Framed(std::string(101, 'x')) + Framed("ok"));
    // Limit 100 against a 101-byte text gives TooLarge with the declared length and no text. The
    // 101 bytes are skipped, so the next read starts at the prefix of "ok".
    IncomingFrame frame = ReadFrame(source, 100);
    EXPECT_EQ(frame.status, FrameStatus::TooLarge);
    EXPECT_EQ(frame.declaredLength, 101u);
    EXPECT_TRUE(frame.text.empty());
    frame = ReadFrame(source, 100);
    EXPECT_EQ(frame.status, FrameStatus::Message);
    EXPECT_EQ(frame.text, "ok");
}

TEST(NativeMessaging, InputEndingInsideAMessageIsTheEnd) {
    const std::string cases[] = {
        std::string("\x05\x00", 2),                          // inside the length
        Framed("abc", 5),                                    // inside the text
        Framed("abc", 0xFFFFFFF0u),                          // inside a message too large to keep
    };
    // Each case stops mid-frame; even the declared length near 4 GiB must end as End, with no text
    // kept.
    for (const std::string& bytes : cases) {
        MemorySource source(bytes);
        EXPECT_EQ(ReadFrame(source).status, FrameStatus::End);
    }
}

// A long message with characters of every width and every kind of escape.
std::string LongJson(size_t repeat) {
    std::string text;
    // Each repetition adds multi-byte characters, a quote, a backslash and a control byte, so
    // escaping makes the message grow.
    for (size_t i = 0; i < repeat; ++i) text += "1;z\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\"\\\x01;3;0|";
    return "{\"session\":1,\"event\":\"onNpGetMailInfo\",\"args\":[" + JsonString(text) + "]}";
}

TEST(NativeMessaging, SplitsLargeMessagesIntoPartsThatJoinToTheWhole) {
    // 200000 repetitions make the escaped message several times kMaxOutgoingMessageBytes.
    const std::string json = LongJson(200000);  // several megabytes once escaped
    // 9 is the chunk number stamped into every part.
    const auto messages = OutgoingMessages(json, 9, kMaxOutgoingMessageBytes);
    ASSERT_GT(messages.size(), 3u);
    std::string joined;
    for (size_t i = 0; i < messages.size(); ++i) {
        EXPECT_LE(messages[i].size(), kMaxOutgoingMessageBytes);
        auto part = ParseJson(messages[i]);
        ASSERT_TRUE(part) << i;  // each part is valid JSON, so no character was cut
        EXPECT_EQ(part->Find("chunk")->number, 9);
        EXPECT_EQ(part->Find("part")->number, static_cast<double>(i));
        // Each part carries the chunk, its zero-based index and the part count; joining the text
        // fields in order gives back json exactly.
        EXPECT_EQ(part->Find("parts")->number, static_cast<double>(messages.size()));
        joined += part->Find("text")->text;
    }
    EXPECT_EQ(joined, json);
}

TEST(NativeMessaging, SendsAMessageThatFitsAsItIs) {
    const std::string json = LongJson(10);
    // A limit equal to the size sends json unwrapped; one byte less forces a split, here into two
    // parts.
    EXPECT_EQ(OutgoingMessages(json, 1, json.size()), std::vector<std::string>{json});
    EXPECT_EQ(OutgoingMessages(json, 1, json.size() - 1).size(), 2u);
}

class StringSink : public ByteSink {
public:
    bool Write(const void* data, size_t size) override {
        bytes.append(static_cast<const char*>(data), size);
        return true;
    }
    std::string bytes;
};

TEST(NativeMessaging, WritesTheLengthInMachineOrderBeforeTheText) {
    StringSink sink;
    // "{}" has length 2, written as bytes 02 00 00 00 before the text.
    ASSERT_TRUE(WriteFrame(sink, "{}"));
    EXPECT_EQ(sink.bytes, std::string("\x02\x00\x00\x00{}", 6));
}

}  // namespace
