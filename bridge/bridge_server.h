// Serves the extension's messages for one connection: one session per page, each answering
// that page's method calls and sending its page's events. Every message that cannot be
// served is answered with an error, and serving goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "bridge/page_request.h"

// What a session tells its page: the event (the page function's name) and its arguments as a
// JSON array text.
using EventSink = std::function<void(const char* event, const std::string& argsJson)>;
// What a session tells its page unasked about the message center: found (true) or lost.
using StateSink = std::function<void(bool reachable)>;

struct PageLink {
    EventSink events;
    StateSink state;
};

// A call's answer: whether the request went out, and whether the message center was found.
struct CallAnswer {
    bool result = false;
    bool reachable = false;
};

class PageSession {
public:
    virtual ~PageSession() = default;
    virtual CallAnswer Call(const PageRequest& request) = 0;
};

class BridgeServer {
public:
    using SessionFactory = std::function<std::unique_ptr<PageSession>(PageLink link)>;
    // Receives each whole outgoing message (JSON text).
    using Output = std::function<void(const std::string& json)>;

    BridgeServer(SessionFactory factory, Output output);
    ~BridgeServer();

    void HandleMessage(const std::string& text);
    void HandleTooLarge(uint32_t declaredLength);
    // Ends every session (at the end of the input).
    void CloseAll();
    size_t SessionCount() const { return sessions_.size(); }

private:
    void Error(const char* text, const std::string& context);
    void Call(int64_t session, const JsonValue& message);

    SessionFactory factory_;
    Output output_;
    std::map<int64_t, std::unique_ptr<PageSession>> sessions_;
};
