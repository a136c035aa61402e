// The messages between a page and the extension, checked wherever they cross from a less
// trusted side: what the page asks (content script, service worker) and what the bridge tells
// the page (content script). Anything that does not have exactly the expected shape is dropped.
"use strict";

var ZezoPageMessages = (function () {
  var METHODS = ["MailAddAccout", "MailSetting", "MailGetInfos", "MailRead",
                 "SendAutoLoginWebFormResult", "SendAutoLoginURLResult", "SendOpenUrlResult"];
  // The page functions the bridge may call, with the type of each argument.
  var EVENTS = {
    onNpGetMailInfo: ["string"],
    onNpOpenUrl: ["string", "string", "integer", "integer"],
    onNpAutoLoginWebForm: ["string", "integer", "integer", "string"],
    onNpAutoLoginURL: ["string", "string", "integer", "integer", "string"]
  };
  var MAX_ARGS = 16;
  var MAX_TEXT = 65536;          // a page's argument text; the message center takes far less
  var MAX_ID = 2147483647;

  function isPlainObject(value) {
    return value !== null && typeof value === "object" && !Array.isArray(value) &&
           Object.getPrototypeOf(value) === Object.prototype;
  }

  function hasOnlyKeys(value, keys) {
    var own = Object.keys(value);
    return own.length === keys.length && own.every(function (k) { return keys.indexOf(k) >= 0; });
  }

  function isId(value) {
    return typeof value === "number" && Number.isInteger(value) && value > 0 && value <= MAX_ID;
  }

  function isArgument(value) {
    return value === null || typeof value === "boolean" ||
           (typeof value === "number" && isFinite(value)) ||
           (typeof value === "string" && value.length <= MAX_TEXT);
  }

  // {open: true} or {id, method, args}; anything else gives null. Returns a fresh copy, so that
  // nothing the page still holds can change what is forwarded.
  function checkPageMessage(message) {
    if (!isPlainObject(message)) return null;
    if (hasOnlyKeys(message, ["open"]) && message.open === true) return { open: true };
    if (!hasOnlyKeys(message, ["id", "method", "args"])) return null;
    if (!isId(message.id) || METHODS.indexOf(message.method) < 0) return null;
    if (!Array.isArray(message.args) || message.args.length > MAX_ARGS) return null;
    if (!message.args.every(isArgument)) return null;
    return { id: message.id, method: message.method, args: message.args.slice() };
  }

  function hasType(value, type) {
    if (type === "integer") return typeof value === "number" && Number.isInteger(value) &&
                                   value >= -2147483648 && value <= 2147483647;
    return typeof value === type;
  }

  // What the content script hands to the page world: an answer, an event, or the loss of the
  // bridge. Returns a fresh copy, or null.
  function checkBridgeMessage(message) {
    if (!isPlainObject(message)) return null;
    if (typeof message.event === "string") {
      var types = Object.prototype.hasOwnProperty.call(EVENTS, message.event) ? EVENTS[message.event] : null;
      if (!types || !Array.isArray(message.args) || message.args.length !== types.length) return null;
      for (var i = 0; i < types.length; i++) if (!hasType(message.args[i], types[i])) return null;
      return { event: message.event, args: message.args.slice() };
    }
    if (message.lost === true) return { lost: true };
    if (message.id === undefined && typeof message.reachable === "boolean") return { reachable: message.reachable };
    if (!isId(message.id)) return null;
    if (typeof message.exception === "string") return { id: message.id, exception: message.exception };
    if (typeof message.result === "boolean")
      return { id: message.id, result: message.result, reachable: message.reachable === true };
    if (typeof message.error === "string") return { id: message.id, error: message.error };
    return null;
  }

  return { METHODS: METHODS, checkPageMessage: checkPageMessage, checkBridgeMessage: checkBridgeMessage };
})();
