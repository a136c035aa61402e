// A message center that reads every request but never acknowledges one: nothing hangs, the
// plug-in stops sending at its bound of unacknowledged requests (answering false), the host's
// handles stay under that bound, and once that message center is gone its successor gets
// the next request.
host.load("../lib/harness.js");
PAGE = "never_acknowledged.js";

var SILENT = RUN_DIR + "\\silent-transcript.txt";
var AFTER = RUN_DIR + "\\after-transcript.txt";
var BOUND = 64;   // unacknowledged requests one embedding may have
var lists = 0;
function onNpGetMailInfo(text) { ++lists; }


var before = null;
var accepted = 0;
run([
  bringUp,
  quitMessageCenter,
  function (next) { startMessageCenter("--never-acknowledge", SILENT, next); },
  function (next) {
    before = host.processStats();
    for (var i = 0; i < 3 * BOUND; ++i) {
      if (plugin.SendOpenUrlResult("s" + i, i) === true) ++accepted;
    }
    // Two of the bound went to the registration with this message center.
    eq(accepted, BOUND - 2, "results handed over before the bound");
    eq(plugin.MailGetInfos(true), false, "a request beyond the bound");
    waitFor("every handed-over request at the message center", function () {
      return received(SILENT).length === BOUND;
    }, next);
  },
  function (next) {
    var now = host.processStats();
    console.log("never acknowledged: " + accepted + " results handed over, handles " + before.handles + " -> " +
                now.handles);
    check(now.handles - before.handles <= BOUND + 4, "handles stay under the bound");
    next();
  },
  quitMessageCenter,
  function (next) { startMessageCenter("", AFTER, next); },
  function (next) {
    eq(plugin.MailGetInfos(true), true, "MailGetInfos(true) with the next message center");
    waitFor("the account list", function () { return lists > 0; }, next);
  },
]);
