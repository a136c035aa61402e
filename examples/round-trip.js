// The round trip between a page, the plug-in and the message center, run by zezo-host.exe
// against the real plug-in (tools/run.sh with no arguments runs it).
//
// It starts from nothing: no message center runs. The page's first request answers false,
// and the plug-in has the notification library start the message center (here the stand-in
// message-center.exe beside the plug-in); three seconds later the plug-in looks again and
// registers. Then the page gets the account list, new mail arrives, the page opens a
// mailbox, and the message center asks the page to open a URL, which the page answers.
// What the message center received is read from its transcript (ZEZO_MC_TRANSCRIPT).
//
// The page logic (the functions on* and the plugin calls) is what a real page does; the
// host.* calls stand in for the user and for the message center's own decisions.

var TRANSCRIPT = host.env("ZEZO_MC_TRANSCRIPT") || host.env("TEMP") + "\\zezo-message-center.txt";
var STEP_LIMIT_MS = 20000;
var accounts = [];

function say(who, text) {
  console.log(((who ? who + ":" : "") + "                ").slice(0, 16) + text);
}

// ---- the page ---------------------------------------------------------------------------

function onNpGetMailInfo(list) {
  accounts = list.split("|").filter(Boolean).map(function (entry) {
    var f = entry.split(";");
    return { id: Number(f[0]), email: f[1], newCount: Number(f[2]), icon: Number(f[3]) };
  });
  say("page", "onNpGetMailInfo(" + JSON.stringify(list) + ")");
  accounts.forEach(function (a) {
    say("", "  account " + a.id + ": " + a.email + ", " + a.newCount + " new");
  });
}

function onNpOpenUrl(url, sessionId, frameId, openType) {
  say("page", "onNpOpenUrl(" + [JSON.stringify(url), JSON.stringify(sessionId), frameId, openType].join(", ") + ")");
  // A browser would open the URL here; the answer carries the same session and frame ids.
  say("page", "SendOpenUrlResult(" + JSON.stringify(sessionId) + ", " + frameId + ") -> " +
      plugin.SendOpenUrlResult(sessionId, frameId));
}

// ---- what the message center received, from its transcript ---------------------------------

var shown = 0;   // transcript records already reported

function receivedMessages() {
  var text = host.readFile(TRANSCRIPT);
  if (text === null) return [];
  return text.split("\n").filter(function (line) {
    return line.split("\t")[0] === "received";
  }).map(function (line) {
    var xml = line.split("\t")[5] || "";
    var action = /<Action\b([^>]*?)\/?>/.exec(xml);
    var data = /<Data\b([^>]*?)\/?>/.exec(xml);
    return { action: action ? action[1].trim() : "", data: data ? data[1].trim() : "" };
  });
}

function reportReceived() {
  var all = receivedMessages();
  for (; shown < all.length; ++shown) {
    var m = all[shown];
    say("message center", "received <Action " + m.action + ">" + (m.data ? "  <Data " + m.data + ">" : ""));
  }
  return all;
}

// ---- the steps --------------------------------------------------------------------------

function fail(text) {
  console.error("FAIL: " + text);
  host.run("message-center.exe --quit");
  host.exit(1);
}

// Polls every 100 ms until cond() holds, then goes on with next.
function waitUntil(what, cond, next) {
  var deadline = Date.now() + STEP_LIMIT_MS;
  (function poll() {
    if (cond()) return next();
    if (Date.now() > deadline) return fail("gave up waiting for " + what);
    setTimeout(poll, 100);
  })();
}

function receivedAction(pattern) {
  return function () {
    return reportReceived().some(function (m) { return pattern.test(m.action); });
  };
}

var steps = [
  function (next) {
    say("page", "MailGetInfos(true) -> " + plugin.MailGetInfos(true) +
        "   (no message center yet: the plug-in asks the library to start it)");
    waitUntil("the plug-in to register with the message center", receivedAction(/Name='RegisterInterface'/), next);
  },
  function (next) {
    say("page", "MailGetInfos(true) -> " + plugin.MailGetInfos(true));
    waitUntil("the account list", function () { reportReceived(); return accounts.length > 0; }, next);
  },
  function (next) {
    accounts = [];
    say("message center", "sends OnMailReceived (new mail)");
    host.run("message-center.exe --send OnMailReceived");
    waitUntil("the new-mail notification", function () { return accounts.length > 0; }, next);
  },
  function (next) {
    var id = accounts[0].id;
    say("page", "MailRead(" + id + ") -> " + plugin.MailRead(id) + "   (open " + accounts[0].email + ")");
    waitUntil("the mailbox login request", receivedAction(/Name='Mail_Login'/), next);
  },
  function (next) {
    say("message center", "sends OpenURL (session s-42, frame 7)");
    host.run("message-center.exe --send OpenURL --url http://mail.example.com/inbox --session-id s-42 " +
             "--frame-id 7 --open-type 1");
    waitUntil("the page's answer", receivedAction(/Name='OpenURLResult' SessionID='s-42' FrameID='7'/), next);
  },
  function () {
    var status = host.run("message-center.exe --quit");
    say("message center", status === 0 ? "asked to quit" : "was not running (" + status + ")");
    console.log("round trip complete");
    host.exit(0);
  },
];

(function next() { steps.shift()(next); })();
