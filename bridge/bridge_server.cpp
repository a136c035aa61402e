/*
 * Serves one connection's JSON messages. HandleMessage parses each text and requires a whole
 * session number. It then opens, closes or forwards a call, in that order of checks. Opening
 * builds a PageLink whose sinks hold their own copy of output_ and the session's head, so every
 * event and state message carries that session's number. Call checks the id, method and arguments
 * before the session answers. Every refusal goes out through Error with whatever session and id
 * context is already known.
 */
#include "bridge/bridge_server.h"

#include <cmath>
#include <utility>

#include "bridge/bridge_protocol.h"
#include "bridge/json_value.h"

namespace {

// Session numbers and call ids are positive whole numbers within 32 bits.
bool WholeNumber(const JsonValue* value, int64_t* number) {
    if (!value || value->type != JsonValue::Type::Number) return false;
    const double n = value->number;
    // The negated form also rejects NaN. The range is 0 to kMaxSessionNumber and fractions fail:
    // 3.5 floors to 3, which differs, so it is refused. Zero passes.
    if (!(n >= 0 && n <= kMaxSessionNumber) || std::floor(n) != n) return false;
    *number = static_cast<int64_t>(n);
    return true;
}

bool IsTrue(const JsonValue* value) { return value && value->type == JsonValue::Type::Bool && value->boolean; }

// Field("id", "7") gives ,"id":7. The value must already be JSON text.
std::string Field(const char* name, const std::string& jsonValue) {
    return std::string(",\"") + name + "\":" + jsonValue;
}

// Leaves the object open: callers append fields and the closing brace.
std::string SessionHead(int64_t session) {
    return std::string("{\"") + kSessionField + "\":" + std::to_string(session);
}

}  // namespace

BridgeServer::BridgeServer(SessionFactory factory, Output output)
    : factory_(std::move(factory)), output_(std::move(output)) {}

BridgeServer::~BridgeServer() { CloseAll(); }

void BridgeServer::Error(const char* text, const std::string& context) {
    output_(std::string("{\"") + kErrorField + "\":" + JsonString(text) + context + "}");
}

void BridgeServer::HandleTooLarge(uint32_t declaredLength) {
    Error(kErrorTooLarge, Field("length", std::to_string(declaredLength)));
}

void BridgeServer::HandleMessage(const std::string& text) {
    const std::optional<JsonValue> message = ParseJson(text);
    // No session is known yet, so this error carries no context.
    if (!message || message->type != JsonValue::Type::Object) return Error(kErrorInvalidJson, "");

    int64_t session = 0;
    if (!WholeNumber(message->Find(kSessionField), &session)) return Error(kErrorNoSession, "");
    const std::string context = Field(kSessionField, std::to_string(session));

    // Open is tested before close, so a message with both flags set opens a session.
    if (IsTrue(message->Find(kOpenField))) {
        if (sessions_.count(session)) return Error(kErrorSessionExists, context);
        // The duplicate check comes first, so a duplicate arriving at full capacity reports that
        // the session exists.
        if (sessions_.size() >= kMaxSessions) return Error(kErrorTooManySessions, context);
        const std::string head = SessionHead(session);
        Output output = output_;
        PageLink link;
        link.events = [output, head](const char* event, const std::string& argsJson) {
            output(head + Field(kEventField, JsonString(event)) + Field(kArgsField, argsJson) + "}");
        };
        link.state = [output, head](bool reachable) {
            output(head + Field(kReachableField, reachable ? "true" : "false") + "}");
        };
        sessions_[session] = factory_(std::move(link));
        output_(SessionHead(session) + Field(kOpenedField, "true") + "}");
        return;
    }
    if (IsTrue(message->Find(kCloseField))) {
        auto found = sessions_.find(session);
        if (found == sessions_.end()) return Error(kErrorUnknownSession, context);
        // Taken out of the table first: a session's teardown may not reach itself through it.
        std::unique_ptr<PageSession> ending = std::move(found->second);
        sessions_.erase(found);
        ending.reset();
        output_(SessionHead(session) + Field(kClosedField, "true") + "}");
        return;
    }
    // Only the presence of a method field routes a message to Call. Its type is checked there.
    if (message->Find(kMethodField)) return Call(session, *message);
    Error(kErrorUnknownRequest, context);
}

void BridgeServer::Call(int64_t session, const JsonValue& message) {
    std::string context = Field(kSessionField, std::to_string(session));
    int64_t id = 0;
    if (!WholeNumber(message.Find(kIdField), &id)) return Error(kErrorNoId, context);
    context += Field(kIdField, std::to_string(id));

    auto found = sessions_.find(session);
    if (found == sessions_.end()) return Error(kErrorUnknownSession, context);
    // Never null here, because HandleMessage forwards a message only when this field was found.
    const JsonValue* method = message.Find(kMethodField);
    std::optional<PageMethod> pageMethod;
    if (method->type == JsonValue::Type::String) pageMethod = PageMethodNamed(method->text);
    if (!pageMethod) return Error(kErrorUnknownMethod, context);
    const JsonValue* args = message.Find(kArgsField);
    if (!args || args->type != JsonValue::Type::Array) return Error(kErrorNoArgs, context);

    const std::string head = SessionHead(session) + Field(kIdField, std::to_string(id));
    // Arguments that CheckPageCall refuses get an exception answer for that call, not an error
    // message.
    const CheckedCall checked = CheckPageCall(*pageMethod, args->items);
    if (!checked.request) {
        output_(head + Field(kExceptionField, JsonString(checked.exception)) + "}");
        return;
    }
    const CallAnswer answer = found->second->Call(*checked.request);
    output_(head + Field(kResultField, answer.result ? "true" : "false") +
            Field(kReachableField, answer.reachable ? "true" : "false") + "}");
}

void BridgeServer::CloseAll() {
    // Each session is moved out and erased before it is destroyed, as in close, so teardown never
    // finds itself in the table. Sessions end in ascending session-number order.
    while (!sessions_.empty()) {
        auto first = sessions_.begin();
        std::unique_ptr<PageSession> ending = std::move(first->second);
        sessions_.erase(first);
    }
}
