// The page destroys the plug-in from inside onNpGetMailInfo, while the plug-in is handling
// the new-mail notification: no crash, the page goes on, the plug-in's object is gone, and
// the message center still gets its acknowledgement (its section is released: a sender
// keeps the section of a block open until the block is acknowledged).
host.load("../lib/harness.js");
PAGE = "destroy_in_callback.js";

function probe(section) {
  return host.run('"' + BIN + '\\section-probe.exe" ' + section);
}
function lastSentSection() {
  var sent = transcript().filter(function (r) { return r.kind === "sent" && r.action === "OnMailReceived"; });
  return sent.length ? sent[sent.length - 1].section : null;
}

var section = null;
var calls = 0;
function onNpGetMailInfo(text) {
  ++calls;
  section = lastSentSection();
  // Still being handled: the section is open.
  eq(section !== null && probe(section), 0, "the notification's section while it is handled");
  eq(host.destroyPlugin(), true, "host.destroyPlugin() from inside the page function");
  eq(thrown(function () { plugin.MailRead(1); }), "the plug-in instance has been destroyed",
     "a call after the destruction");
}

run([
  bringUp,
  function (next) {
    eq(mc("--send OnMailReceived"), 0, "sending OnMailReceived");
    waitFor("the page function", function () { return calls > 0; }, next);
  },
  function (next) {
    waitFor("the acknowledgement of the notification", function () { return probe(section) === 1; }, next);
  },
  function (next) {
    eq(calls, 1, "calls of onNpGetMailInfo");
    eq(host.destroyPlugin(), false, "a second destruction");
    // The plug-in's window is gone with it: the message center has nobody to notify.
    eq(mc("--send OnMailReceived"), 2, "sending to the destroyed plug-in");
    next();
  },
]);
