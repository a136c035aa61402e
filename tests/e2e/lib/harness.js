// Shared by the end-to-end pages (loaded with host.load): checks, the message-center
// stand-in's command line and transcript, waiting without blocking, and the page's end.
//
// A page runs its steps with run([...]); each step is function (next) and calls next() when
// done (from a callback or a timer if it waits). finish() prints "e2e ok: <page>" or every
// failure, quits the message center and ends the page.

var PAGE = "";
var failures = [];
var RUN_DIR = host.env("ZEZO_E2E_RUN");
var BIN = host.env("ZEZO_E2E_BIN");
var TRANSCRIPT = host.env("ZEZO_MC_TRANSCRIPT");
var WAIT_LIMIT_MS = 20000;   // how long anything is waited for before the page gives up

function show(value) {
  return typeof value === "string" ? JSON.stringify(value) : String(value);
}

function check(ok, what) {
  if (!ok) {
    failures.push(what);
    console.log("FAIL: " + what);
  }
  return ok;
}

function eq(actual, expected, what) {
  return check(actual === expected, what + ": got " + show(actual) + ", expected " + show(expected));
}

// Calls fn and answers the Error's message, or null when it did not throw.
function thrown(fn) {
  try {
    fn();
  } catch (e) {
    return e && e.message !== undefined ? String(e.message) : String(e);
  }
  return null;
}

// The stand-in's command line, run through the host; answers its exit status
// (0 done, 1 none running, 2 no plug-in registered, ...).
function mc(args) {
  return host.run('"' + BIN + '\\message-center.exe" ' + args);
}

// A command-line argument in double quotes (the stand-in reads it with the usual rules).
function quote(text) {
  return '"' + String(text).replace(/"/g, '\\"') + '"';
}

// The transcript's records: {kind, section, window, text, action, attrs, data}.
function transcript(path) {
  var text = host.readFile(path || TRANSCRIPT);
  if (text === null) return [];
  var records = [];
  text.split("\n").forEach(function (line) {
    var f = line.split("\t");
    if (f.length !== 6) return;
    var body = f[5].replace(/\\(.)/g, function (all, c) {
      return c === "t" ? "\t" : c === "r" ? "\r" : c === "n" ? "\n" : c;
    });
    records.push(parseMessage({ kind: f[0], section: Number(f[1]), window: Number(f[2]), text: body }));
  });
  return records;
}

// Reads a message's action name, the attributes of "Action" and "Data", and the Data text.
function parseMessage(record) {
  function attributes(tag) {
    var found = {};
    var m = new RegExp("<" + tag + "\\b([^>]*?)/?>").exec(record.text);
    if (!m) return null;
    var re = /([A-Za-z_][\w.-]*)\s*=\s*(['"])([\s\S]*?)\2/g, a;
    while ((a = re.exec(m[1])) !== null) found[a[1]] = unescapeXml(a[3]);
    return found;
  }
  record.attrs = attributes("Action") || {};
  record.action = record.attrs.Name === undefined ? "" : record.attrs.Name;
  record.dataAttrs = attributes("Data") || {};
  var d = /<Data\b[^>]*?>([\s\S]*?)<\/Data>/.exec(record.text);
  record.data = d ? d[1] : null;
  return record;
}

function unescapeXml(text) {
  return text.replace(/&(lt|gt|quot|apos|amp);/g, function (all, name) {
    return { lt: "<", gt: ">", quot: '"', apos: "'", amp: "&" }[name];
  });
}

// What the message center received, as action names (or whole records).
function received(path) {
  return transcript(path).filter(function (r) { return r.kind === "received"; });
}
function receivedActions(path) {
  return received(path).map(function (r) { return r.action; });
}

// Calls next() once cond() holds, checking every 50 ms; gives up after the wait limit with a
// failure naming what was awaited, and ends the page.
function waitFor(what, cond, next, limitMs) {
  var deadline = Date.now() + (limitMs || WAIT_LIMIT_MS);
  (function poll() {
    var ok = false;
    try { ok = cond(); } catch (e) { ok = false; }
    if (ok) return next();
    if (Date.now() > deadline) {
      check(false, "gave up waiting for " + what);
      return finish();
    }
    setTimeout(poll, 50);
  })();
}

// Lets the message loop deliver what is already queued (posted messages come before timers),
// then goes on; after a sleep of ms when given.
function settle(next, ms) { setTimeout(next, ms || 0); }

// A request that reaches the message center after everything the plug-in sent before it:
// marks a point in what the message center received. Needs a registered message center.
// Posted messages already queued (a notification the plug-in has yet to handle) are
// dispatched before a timer, so the fence leaves after whatever they make the plug-in send.
var fences = [-1];   // index of each fence among the received records
function fence(next) {
  var id = "fence-" + fences.length;
  settle(function () {
    check(plugin.SendOpenUrlResult(id, 0) === true, "the fence " + id + " was sent");
    waitFor("the fence " + id + " at the message center", function () {
      var all = received();
      for (var i = 0; i < all.length; ++i) {
        if (all[i].action === "OpenURLResult" && all[i].attrs.SessionID === id) {
          fences.push(i);
          return true;
        }
      }
      return false;
    }, next);
  });
}

// What the message center received between the last two fences.
function sinceLastFence() {
  var n = fences.length;
  return received().slice(fences[n - 2] + 1, fences[n - 1]);
}

// From nothing running to a registered message center, started by the library: the first
// forced request answers false and asks for a start; the retry 3 s later registers.
function bringUp(next) {
  eq(mc("--quit"), 1, "no message center runs at the start");
  eq(plugin.MailGetInfos(true), false, "the first request, while none runs");
  waitFor("the registration", function () {
    var actions = receivedActions();
    return actions.indexOf("RegisterNotify") >= 0 && actions.indexOf("RegisterInterface") >= 0;
  }, next);
}

// Steps that replace the running message center: quit it, then start a stand-in with the
// given options and transcript (running, and nobody registered with it yet).
function quitMessageCenter(next) {
  eq(mc("--quit"), 0, "quitting the message center");
  waitFor("the message center to be gone", function () { return mc("--quit") === 1; }, next);
}
function startMessageCenter(options, transcriptPath, next) {
  host.start('"' + BIN + '\\message-center.exe" ' + options + " --transcript " + quote(transcriptPath));
  waitFor("the message center " + options, function () { return mc("--send Nothing") === 2; }, next);
}

function run(steps) {
  var i = 0;
  (function next() {
    if (i >= steps.length) return finish();
    var step = steps[i++];
    step(next);
  })();
}

function finish() {
  try { mc("--quit"); } catch (e) { /* the wrapper quits it too */ }
  console.log(failures.length ? "FAIL: " + failures.length + " failure(s) in " + PAGE : "e2e ok: " + PAGE);
  host.exit(failures.length ? 1 : 0);
}
