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
  function (next) {
    eq(mc("--quit"), 0, "quitting the first message center");
    waitFor("the first message center to be gone", function () { return mc("--quit") === 1; }, next);
  },
  function (next) {
    host.start('"' + BIN + '\\message-center.exe" --delay 400 --transcript ' + quote(SLOW));
    waitFor("the slow message center", function () { return mc("--send Nothing") === 2; }, next);
  },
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
