// The page world's side: gives every <embed> or <object> of type application/x-npulozezodaduz
// the seven methods of the mail-check plug-in, and calls the page's onNp... functions as the
// plug-in did. It reaches the extension only through the channel the content script hands
// it; the page sees nothing of the extension but these methods.
//
// The plug-in answered each call at once with what it had done. Here the request travels to
// the desktop and back, so a call answers at once from the last state the bridge reported
// (the message center found) and `method.promise(...)` gives the real answer.
(function () {
  "use strict";
  var TYPE = "application/x-npulozezodaduz";
  var HANDSHAKE = "zezo-daduz-channel";
  var LOST_EVENT = "zezodaduzbridgelost";
  var PAGE_FUNCTIONS = ["onNpGetMailInfo", "onNpOpenUrl", "onNpAutoLoginWebForm", "onNpAutoLoginURL"];

  // The page may replace built-ins later; keep what this script relies on.
  var Promise_ = Promise, Error_ = Error, isFinite_ = isFinite, MathTrunc = Math.trunc,
      MathAbs = Math.abs, apply = Reflect.apply, defineProperty = Object.defineProperty,
      toLower = String.prototype.toLowerCase, getAttribute = Element.prototype.getAttribute,
      consoleError = console.error, addEventListener = EventTarget.prototype.addEventListener,
      dispatchEvent = EventTarget.prototype.dispatchEvent, portPost = MessagePort.prototype.postMessage,
      CustomEvent_ = CustomEvent, arrayIndexOf = Array.prototype.indexOf;

  var port = null;
  var waiting = [];             // messages written before the channel arrived
  var pending = Object.create(null);   // call id → promise resolver
  var nextId = 1;
  var reachable = false;        // the last state the bridge reported
  var opened = false;

  function send(message) {
    if (port) apply(portPost, port, [message]);
    else waiting.push(message);
  }

  // Non-finite numbers and those beyond 2^63 have no integer value; the plug-in read them as 0.
  function wireValue(value) {
    if (typeof value === "number") return isFinite_(value) && MathAbs(value) < 9223372036854775808 ? value : 0;
    if (value === null || typeof value === "boolean" || typeof value === "string") return value;
    return null;   // undefined, objects and functions: neither boolean, number nor string
  }

  function int32(value) { return MathTrunc(wireValue(value)) | 0; }

  // The argument rules, checked here too so that a refused call throws at once, as before.
  function refusal(method, args) {
    switch (method) {
    case "MailGetInfos":
      return args.length < 1 || typeof args[0] !== "boolean" ? "parameter is invalid" : null;
    case "MailRead":
      return args.length !== 1 || typeof args[0] !== "number" || int32(args[0]) === 0 ? "parameter is invalid" : null;
    case "SendAutoLoginWebFormResult": case "SendAutoLoginURLResult": case "SendOpenUrlResult":
      if (args.length !== 2) return "parameters is invalid";
      if (typeof args[0] !== "string") return "parameter[0] is invalid";
      if (typeof args[1] !== "number") return "parameter[1] is invalid";
      return null;
    default:
      return null;
    }
  }

  function openSession() {
    if (opened) return;
    opened = true;
    send({ open: true });
  }

  // Sends the call; the promise settles with the bridge's answer (false when it is lost).
  function call(method, args) {
    var wire = [];
    for (var i = 0; i < args.length; i++) wire.push(wireValue(args[i]));
    var id = nextId++;
    openSession();
    return new Promise_(function (resolve, reject) {
      pending[id] = { resolve: resolve, reject: reject };
      send({ id: id, method: method, args: wire });
    });
  }

  function makeMethod(method) {
    var fn = function () {
      var text = refusal(method, arguments);
      if (text) throw new Error_(text);
      var answered = call(method, arguments);
      answered.then(null, function () {});
      return reachable;
    };
    fn.promise = function () {
      var text = refusal(method, arguments);
      if (text) return Promise_.reject(new Error_(text));
      return call(method, arguments);
    };
    return fn;
  }

  var methods = Object.create(null);
  ["MailAddAccout", "MailSetting", "MailGetInfos", "MailRead", "SendAutoLoginWebFormResult",
   "SendAutoLoginURLResult", "SendOpenUrlResult"].forEach(function (name) { methods[name] = makeMethod(name); });

  function isPluginElement(element) {
    var type = apply(getAttribute, element, ["type"]);
    return typeof type === "string" && apply(toLower, type, []) === TYPE;
  }

  // Each element of the plug-in's type shows the methods as its members; other elements of
  // the same kinds show nothing.
  [HTMLEmbedElement.prototype, HTMLObjectElement.prototype].forEach(function (prototype) {
    Object.keys(methods).forEach(function (name) {
      defineProperty(prototype, name, {
        configurable: false,
        enumerable: false,
        get: function () {
          if (!isPluginElement(this)) return undefined;
          openSession();
          return methods[name];
        }
      });
    });
  });

  function callPage(event, args) {
    if (apply(arrayIndexOf, PAGE_FUNCTIONS, [event]) < 0) return;
    var fn = window[event];
    if (typeof fn !== "function") return;
    try {
      apply(fn, window, args);
    } catch (e) {
      apply(consoleError, console, [e]);
    }
  }

  function fromBridge(message) {
    if (message.event) return callPage(message.event, message.args);
    if (message.id === undefined && typeof message.reachable === "boolean") {
      reachable = message.reachable;
      return;
    }
    if (message.lost) {
      // Every open call is answered false; the next call starts the bridge again.
      reachable = false;
      opened = false;
      var ids = Object.keys(pending);
      ids.forEach(function (id) { var p = pending[id]; delete pending[id]; p.resolve(false); });
      apply(dispatchEvent, document, [new CustomEvent_(LOST_EVENT, { detail: { pendingCalls: ids.length } })]);
      return;
    }
    var waiter = pending[message.id];
    if (!waiter) return;
    delete pending[message.id];
    if (typeof message.exception === "string") return waiter.reject(new Error_(message.exception));
    if (typeof message.result === "boolean") {
      reachable = message.reachable;
      return waiter.resolve(message.result);
    }
    waiter.resolve(false);
  }

  // The content script's channel: taken once, before any page script can listen for it.
  apply(addEventListener, window, ["message", function (event) {
    if (port || event.source !== window || !event.data || event.data.type !== HANDSHAKE) return;
    if (!event.ports || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    port = event.ports[0];
    port.onmessage = function (e) { fromBridge(e.data); };
    var queued = waiting;
    waiting = [];
    queued.forEach(send);
  }, true]);

  // A page that embeds the plug-in gets its session when it has loaded, as the plug-in made
  // its window then; a page that calls earlier gets it with its first call.
  apply(addEventListener, document, ["DOMContentLoaded", function () {
    var found = document.querySelectorAll("embed, object");
    for (var i = 0; i < found.length; i++) if (isPluginElement(found[i])) return openSession();
  }]);
})();
