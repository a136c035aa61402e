// A message center that takes its time with every block: page calls return at once (the
// page's own timer runs before the answer comes), and every answer still arrives.
host.load("../lib/harness.js");
PAGE = "slow_message_center.js";

var SLOW = RUN_DIR + "\\slow-transcript.txt";
var lists = [];
function onNpGetMailInfo(text) { lists.push(text); }

var order = [];
run([
  bringUp,
  quitMessageCenter,
  function (next) { startMessageCenter("--delay 400", SLOW, next); },
  function (next) {
    eq(plugin.MailGetInfos(true), true, "MailGetInfos(true)");
    eq(plugin.MailGetInfos(true), true, "MailGetInfos(true) again");
    setTimeout(function () { order.push("page timer"); }, 0);
    waitFor("both account lists", function () { return lists.length >= 2; }, next);
  },
  function (next) {
    order.push("answers");
    eq(order.join(","), "page timer,answers", "what ran first");
    eq(receivedActions(SLOW).join(","),
       "RegisterNotify,RegisterInterface,Mail_GetAccountList,Mail_GetAccountList", "what it received");
    next();
  },
]);
