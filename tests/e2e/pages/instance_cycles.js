// Embeddings come and go in one page host: each cycle embeds the plug-in, does a round trip
// (MailGetInfos(true) -> the account list back through onNpGetMailInfo) and destroys it.
// After a warm-up, the cycles must leave the host's memory, kernel handles and windows
// where they were: every instance, its window, its sections and its library
// reference are given back. Prints the figures.
host.load("../lib/harness.js");
PAGE = "instance_cycles.js";

var CYCLES = Number(host.env("ZEZO_E2E_CYCLES") || 1000);
var WARM_UP = 50;
// Heaps commit pages in 64 KiB steps and settle over the first few hundred cycles, so the
// bytes in use in the heaps (after a garbage collection of the page's script) are what is
// judged, over the second half of the cycles: even the smallest leak, an instance object of
// about a hundred bytes, adds some 50 KB there. Committed memory is held to a coarse bound.
// A leaked section is a handle; a leaked hidden window a window.
var MAX_SECOND_HALF_HEAP_GROWTH = 4096;
var MAX_PRIVATE_GROWTH = 1024 * 1024;
var MAX_HANDLE_GROWTH = 4;

var lists = 0;
function onNpGetMailInfo(text) { ++lists; }

// Polls without the harness's 50 ms step: a thousand round trips must not take minutes.
function soon(what, cond, next) {
  var deadline = Date.now() + WAIT_LIMIT_MS;
  (function poll() {
    if (cond()) return next();
    if (Date.now() > deadline) {
      check(false, "gave up waiting for " + what);
      return finish();
    }
    setTimeout(poll, 1);
  })();
}

function cycles(count, done) {
  var i = 0;
  (function one() {
    if (i++ >= count) return done();
    var embedded = host.embedPlugin();
    var before = lists;
    if (embedded.MailGetInfos(true) !== true) {
      check(false, "the round trip of cycle " + i + " was not sent");
      return finish();
    }
    soon("the account list of cycle " + i, function () { return lists > before; }, function () {
      eq(host.destroyPlugin(embedded), true, "destroying the embedding of cycle " + i);
      setTimeout(one, 0);
    });
  })();
}

var start = null;
var half = null;
function quarter(n) {
  return function (next) {
    cycles(CYCLES / 4, function () {
      var s = host.processStats();
      if (n === 2) half = s;
      console.log("after " + (n * CYCLES / 4) + " cycles: private bytes " + s.privateBytes + ", heap bytes " +
                  s.heapBytes + ", handles " + s.handles + ", windows " + s.windows);
      next();
    });
  };
}
run([
  bringUp,
  function (next) { cycles(WARM_UP, next); },
  function (next) {
    settle(function () {
      start = host.processStats();
      console.log("after the warm-up: private bytes " + start.privateBytes + ", heap bytes " + start.heapBytes +
                  ", handles " + start.handles + ", windows " + start.windows);
      next();
    }, 100);
  },
  quarter(1), quarter(2), quarter(3), quarter(4),
  function (next) {
    settle(function () {
      var end = host.processStats();
      console.log("instance cycles: " + CYCLES + " embed -> round trip -> destroy");
      console.log("private bytes: " + start.privateBytes + " -> " + end.privateBytes +
                  " (" + (end.privateBytes - start.privateBytes) + ")");
      console.log("handles: " + start.handles + " -> " + end.handles + " (" + (end.handles - start.handles) + ")");
      console.log("windows: " + start.windows + " -> " + end.windows + " (" + (end.windows - start.windows) + ")");
      check(start.handles >= 0, "the handle count can be read");
      console.log("heap bytes in use: " + start.heapBytes + " -> " + end.heapBytes + " (" +
                  (end.heapBytes - start.heapBytes) + "; over the second half " + (end.heapBytes - half.heapBytes) + ")");
      check(end.heapBytes - half.heapBytes <= MAX_SECOND_HALF_HEAP_GROWTH, "heap bytes in use stay flat");
      check(end.privateBytes - start.privateBytes <= MAX_PRIVATE_GROWTH, "committed private memory stays bounded");
      check(end.handles - start.handles <= MAX_HANDLE_GROWTH, "handles stay flat");
      eq(end.windows, start.windows, "windows");
      next();
    }, 100);
  },
]);
