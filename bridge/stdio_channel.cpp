#include "bridge/stdio_channel.h"

#include <fcntl.h>
#include <io.h>

namespace {

class HandleSource : public ByteSource {
public:
    explicit HandleSource(HANDLE handle) : handle_(handle) {}
    size_t Read(void* buffer, size_t size) override {
        DWORD got = 0;
        const DWORD want = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
        if (!ReadFile(handle_, buffer, want, &got, nullptr)) return 0;
        return got;
    }

private:
    HANDLE handle_;
};

class HandleSink : public ByteSink {
public:
    explicit HandleSink(HANDLE handle) : handle_(handle) {}
    bool Write(const void* data, size_t size) override {
        const char* at = static_cast<const char*>(data);
        while (size > 0) {
            DWORD written = 0;
            const DWORD step = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
            if (!WriteFile(handle_, at, step, &written, nullptr) || written == 0) return false;
            at += written;
            size -= written;
        }
        return true;
    }

private:
    HANDLE handle_;
};

}  // namespace

StdioChannel::StdioChannel() : ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // The length prefixes are binary: no text-mode translation of either stream.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    reader_ = std::thread([this] { ReadLoop(); });
}

StdioChannel::~StdioChannel() {
    // The reader ends with the input; a channel is destroyed only after its End frame.
    if (reader_.joinable()) reader_.join();
    if (ready_) CloseHandle(ready_);
}

void StdioChannel::ReadLoop() {
    HandleSource source(GetStdHandle(STD_INPUT_HANDLE));
    for (;;) {
        IncomingFrame frame = ReadFrame(source);
        const bool last = frame.status == FrameStatus::End;
        {
            std::lock_guard<std::mutex> guard(lock_);
            queue_.push_back(std::move(frame));
            SetEvent(ready_);
        }
        if (last) return;
    }
}

bool StdioChannel::Take(IncomingFrame* frame) {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) {
        ResetEvent(ready_);
        return false;
    }
    *frame = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool StdioChannel::Send(const std::string& json) {
    if (writeFailed_) return false;
    HandleSink sink(GetStdHandle(STD_OUTPUT_HANDLE));
    for (const std::string& message : OutgoingMessages(json, nextChunk_++)) {
        if (!WriteFrame(sink, message)) {
            writeFailed_ = true;
            return false;
        }
    }
    return true;
}
