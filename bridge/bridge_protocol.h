// Fixed texts and numbers of the bridge's messages with the browser extension.
//
// From the extension (one JSON object per message):
//   {"session":S,"open":true}                       a page appeared: make its session
//   {"session":S,"close":true}                      the page is gone: end its session
//   {"session":S,"id":I,"method":M,"args":[...]}    a page method call
// To the extension:
//   {"session":S,"opened":true} / {"session":S,"closed":true}
//   {"session":S,"id":I,"result":B,"reachable":R}   the call's answer; R: the message center
//                                                   was found (library loaded and trusted)
//   {"session":S,"id":I,"exception":T}              the call's arguments were refused
//   {"session":S,"event":F,"args":[...]}            call the page's function F
//   {"session":S,"reachable":R}                     the session found the message center by
//                                                   itself (its retry after a start)
//   {"error":T[,"session":S][,"id":I]}              a message that could not be served
//   {"chunk":N,"part":i,"parts":n,"text":T}         part of a message over the size limit
#pragma once

#include <cstddef>
#include <cstdint>

// The browsers refuse a host message over 1 MB; what the page sends is small.
constexpr size_t kMaxOutgoingMessageBytes = 1000000;
constexpr uint32_t kMaxIncomingMessageBytes = 1024 * 1024;

// Sessions of one connection, and what a session number may be.
constexpr size_t kMaxSessions = 256;
constexpr double kMaxSessionNumber = 2147483647.0;

// Message fields.
constexpr char kSessionField[] = "session";
constexpr char kOpenField[] = "open";
constexpr char kCloseField[] = "close";
constexpr char kOpenedField[] = "opened";
constexpr char kClosedField[] = "closed";
constexpr char kIdField[] = "id";
constexpr char kMethodField[] = "method";
constexpr char kArgsField[] = "args";
constexpr char kResultField[] = "result";
constexpr char kReachableField[] = "reachable";
constexpr char kExceptionField[] = "exception";
constexpr char kEventField[] = "event";
constexpr char kErrorField[] = "error";

// Errors for messages that cannot be served; the bridge goes on serving after each.
constexpr char kErrorTooLarge[] = "message too large";
constexpr char kErrorInvalidJson[] = "message is not a JSON object";
constexpr char kErrorNoSession[] = "message has no valid session number";
constexpr char kErrorUnknownSession[] = "session does not exist";
constexpr char kErrorSessionExists[] = "session already exists";
constexpr char kErrorTooManySessions[] = "too many sessions";
constexpr char kErrorNoId[] = "call has no valid id";
constexpr char kErrorUnknownMethod[] = "unknown method";
constexpr char kErrorNoArgs[] = "call arguments are not an array";
constexpr char kErrorUnknownRequest[] = "message is neither open, close nor a call";
constexpr char kErrorOriginRefused[] = "caller is not allowed to use this host";
