// The message center is restarted behind the plug-in's back and has a new window: the next
// request registers with it ("RegisterNotify", "RegisterInterface") before the request
// itself, and notifications from the new one reach the page.
host.load("../lib/harness.js");
PAGE = "restart.js";

var SECOND = RUN_DIR + "\\second-transcript.txt";
var lists = [];
function onNpGetMailInfo(text) { lists.push(text); }

run([
  bringUp,
  quitMessageCenter,
  function (next) { startMessageCenter("", SECOND, next); },
  function (next) {
    eq(plugin.MailRead(2), true, "MailRead(2) after the restart");
    waitFor("the login request at the second message center", function () {
      return receivedActions(SECOND).indexOf("Mail_Login") >= 0;
    }, next);
  },
  function (next) {
    eq(receivedActions(SECOND).join(","), "RegisterNotify,RegisterInterface,Mail_Login",
       "what the second message center received");
    check(receivedActions().indexOf("Mail_Login") < 0, "the first message center got no login request");
    eq(mc("--send OnMailReceived"), 0, "new mail from the second message center");
    waitFor("the account list from the second message center", function () { return lists.length > 0; }, next);
  },
  function (next) {
    eq(plugin.MailSetting(), true, "MailSetting() afterwards");
    settle(function () {
      waitFor("the options request", function () {
        return receivedActions(SECOND).indexOf("Mail_ShowOptions") >= 0;
      }, next);
    });
  },
  function (next) {
    eq(receivedActions(SECOND).filter(function (a) { return a === "RegisterNotify"; }).length, 1,
       "registrations with the second message center");
    next();
  },
]);
