// The service worker: one connection to the native bridge (zezo-bridge), started on the first
// call and again on the first call after it was lost, and one bridge session per page. Parts
// of bridge messages that were too large for the browser are joined here.
"use strict";

if (typeof ZezoPageMessages === "undefined") importScripts("page-messages.js");

var HOST_NAME = "com.ulo.zezo_daduz";
var PORT_NAME = "zezo-daduz-page";
var MAX_PARTS = 256;             // 256 parts of up to 1 MB: more than any account list

var bridge = null;               // the native port, or null
var openInBridge = new Set();    // sessions the current bridge knows
var pages = new Map();           // session → the page's port
var nextSession = 1;
var parts = new Map();           // chunk number → {count, texts}

// The mail site's pages: the hosts of the content scripts' matches ("scheme://host/*", the host
// possibly "*.domain"), read from the manifest so that they are written in one place.
function pageHosts() {
  var hosts = [];
  (chrome.runtime.getManifest().content_scripts || []).forEach(function (script) {
    (script.matches || []).forEach(function (pattern) {
      var m = /^(https?):\/\/([^/:]+)(?::\d+)?\//.exec(pattern);
      if (m) hosts.push({ scheme: m[1] + ":", host: m[2] });
    });
  });
  return hosts;
}

// Only the mail site's pages may talk to the bridge.
function senderAllowed(sender) {
  if (!sender || !sender.tab || typeof sender.url !== "string") return false;
  var url;
  try { url = new URL(sender.url); } catch (e) { return false; }
  return pageHosts().some(function (allowed) {
    if (allowed.scheme !== url.protocol) return false;
    if (allowed.host.startsWith("*.")) {
      var domain = allowed.host.slice(2);
      return url.hostname === domain || url.hostname.endsWith("." + domain);
    }
    return allowed.host === url.hostname;
  });
}

function bridgeLost() {
  void chrome.runtime.lastError;
  bridge = null;
  openInBridge = new Set();
  parts = new Map();
  pages.forEach(function (port) { try { port.postMessage({ lost: true }); } catch (e) {} });
}

function toPage(message) {
  if (typeof message.session !== "number") {
    if (typeof message.error === "string") console.warn("zezo-bridge:", message.error);
    return;
  }
  var port = pages.get(message.session);
  if (!port) return;
  var copy = Object.assign({}, message);
  delete copy.session;
  if (copy.opened || copy.closed) return;
  try { port.postMessage(copy); } catch (e) {}
}

// A part of a large message: kept until all of its parts are here, then handled as a whole.
function partArrived(message) {
  var count = message.parts, index = message.part;
  if (!Number.isInteger(count) || count < 1 || count > MAX_PARTS || !Number.isInteger(index) ||
      index < 0 || index >= count || typeof message.text !== "string") return;
  var entry = parts.get(message.chunk);
  if (!entry) { entry = { count: count, texts: new Array(count), received: 0 }; parts.set(message.chunk, entry); }
  if (entry.count !== count || entry.texts[index] !== undefined) return;
  entry.texts[index] = message.text;
  if (++entry.received < count) return;
  parts.delete(message.chunk);
  var whole;
  try { whole = JSON.parse(entry.texts.join("")); } catch (e) { return; }
  fromBridge(whole);
}

function fromBridge(message) {
  if (!message || typeof message !== "object") return;
  if (message.chunk !== undefined) return partArrived(message);
  toPage(message);
}

function connectBridge() {
  if (bridge) return bridge;
  bridge = chrome.runtime.connectNative(HOST_NAME);
  bridge.onMessage.addListener(fromBridge);
  bridge.onDisconnect.addListener(bridgeLost);
  return bridge;
}

function toBridge(session, message) {
  var port = connectBridge();
  if (!openInBridge.has(session)) {
    openInBridge.add(session);
    port.postMessage({ session: session, open: true });
  }
  if (message.open) return;
  port.postMessage({ session: session, id: message.id, method: message.method, args: message.args });
}

chrome.runtime.onConnect.addListener(function (port) {
  if (port.name !== PORT_NAME || !senderAllowed(port.sender)) { port.disconnect(); return; }
  var session = nextSession++;
  pages.set(session, port);
  port.onMessage.addListener(function (message) {
    var checked = ZezoPageMessages.checkPageMessage(message);
    if (!checked) return;
    try {
      toBridge(session, checked);
    } catch (e) {
      bridgeLost();
    }
  });
  port.onDisconnect.addListener(function () {
    void chrome.runtime.lastError;
    pages.delete(session);
    if (bridge && openInBridge.has(session)) {
      openInBridge.delete(session);
      try { bridge.postMessage({ session: session, close: true }); } catch (e) {}
    }
  });
});
