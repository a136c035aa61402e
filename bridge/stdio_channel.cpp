#include "bridge/stdio_channel.h"

#include "base/guard.h"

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

namespace {

// Takes the standard handle for the channel alone: not inherited, and replaced for everyone
// else by the NUL device.
HANDLE TakeStandardHandle(DWORD which, DWORD access) {
    HANDLE handle = GetStdHandle(which);
    if (handle && handle != INVALID_HANDLE_VALUE) SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING, 0,
                             nullptr);
    if (nul != INVALID_HANDLE_VALUE) SetStdHandle(which, nul);
    return handle;
}

}  // namespace

// Read and written through the system's handles, so no text-mode translation touches the
// binary length prefixes.
StdioChannel::StdioChannel()
    : input_(TakeStandardHandle(STD_INPUT_HANDLE, GENERIC_READ)),
      output_(TakeStandardHandle(STD_OUTPUT_HANDLE, GENERIC_WRITE)),
      ready_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    reader_ = std::thread([this] { ReadLoop(); });
}

StdioChannel::~StdioChannel() {
    // The reader ends with the input; a channel is destroyed only after its End frame.
    if (reader_.joinable()) reader_.join();
    if (ready_) CloseHandle(ready_);
}

void StdioChannel::ReadLoop() {
    HandleSource source(input_);
    // Out of memory for a message: the stream cannot be followed any further, which ends it
    // as the end of input does.
    Guarded("bridge input", [&] {
        for (;;) {
            IncomingFrame frame = ReadFrame(source);
            if (frame.status == FrameStatus::End) return;
            std::lock_guard<std::mutex> guard(lock_);
            queue_.push_back(std::move(frame));
            SetEvent(ready_);
        }
    });
    std::lock_guard<std::mutex> guard(lock_);
    inputEnded_ = true;
    SetEvent(ready_);
}

bool StdioChannel::Take(IncomingFrame* frame) {
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) {
        if (inputEnded_) {
            *frame = IncomingFrame();  // status End
            return true;
        }
        ResetEvent(ready_);
        return false;
    }
    *frame = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

bool StdioChannel::Send(const std::string& json) {
    if (writeFailed_) return false;
    HandleSink sink(output_);
    for (const std::string& message : OutgoingMessages(json, nextChunk_++)) {
        if (!WriteFrame(sink, message)) {
            writeFailed_ = true;
            return false;
        }
    }
    return true;
}
