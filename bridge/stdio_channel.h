// The process's standard streams as the native-messaging channel. Standard input is read on a
// thread of its own, so that the main thread stays free for the hidden windows' messages;
// whole messages are handed over through a queue whose event the main loop waits on.
// The process's standard handles are pointed at NUL: a program the bridge starts (the
// notification library starts the message center) must not write into the browser's pipe.
#pragma once

#include <deque>
#include <mutex>
#include <thread>

#include <windows.h>

#include "bridge/native_messaging.h"

class StdioChannel {
public:
    StdioChannel();
    ~StdioChannel();
    StdioChannel(const StdioChannel&) = delete;
    StdioChannel& operator=(const StdioChannel&) = delete;

    // Signalled while messages wait in the queue.
    HANDLE readyEvent() const { return ready_; }
    // The next received frame; false when none waits. Once the input has ended, a frame of
    // status End follows the last message.
    bool Take(IncomingFrame* frame);
    // Frames and writes one message, splitting it into parts when it is too large.
    bool Send(const std::string& json);

private:
    void ReadLoop();

    HANDLE input_;
    HANDLE output_;
    HANDLE ready_;
    std::mutex lock_;
    std::deque<IncomingFrame> queue_;
    bool inputEnded_ = false;   // after the queued frames, the input has ended
    std::thread reader_;
    uint32_t nextChunk_ = 1;
    bool writeFailed_ = false;
};
