// The content script: the only way between the page world and the extension. It hands the
// page world one end of a private message channel, checks every message on it, and relays
// the checked ones to the service worker and back.
"use strict";

(function () {
  var PORT_NAME = "zezo-daduz-page";
  var HANDSHAKE = "zezo-daduz-channel";
  var channel = new MessageChannel();
  var worker = null;

  function toPage(message) {
    var checked = ZezoPageMessages.checkBridgeMessage(message);
    if (checked) channel.port1.postMessage(checked);
  }

  function workerPort() {
    if (worker) return worker;
    worker = chrome.runtime.connect({ name: PORT_NAME });
    worker.onMessage.addListener(toPage);
    worker.onDisconnect.addListener(function () {
      void chrome.runtime.lastError;
      // The extension was reloaded or its worker stopped: the next call connects again.
      worker = null;
      toPage({ lost: true });
    });
    return worker;
  }

  channel.port1.onmessage = function (event) {
    var checked = ZezoPageMessages.checkPageMessage(event.data);
    if (!checked) return;
    try {
      workerPort().postMessage(checked);
    } catch (e) {
      worker = null;
      if (checked.id) toPage({ id: checked.id, error: "extension not reachable" });
    }
  };

  // The page world's script ran before this one and waits for the channel; page scripts have
  // not run yet, and the page world's listener stops the message from going further.
  window.postMessage({ type: HANDSHAKE }, "*", [channel.port2]);
})();
