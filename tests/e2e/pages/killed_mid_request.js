// The message center dies after receiving a request and before acknowledging it, and is
// started again: the next page action registers with the new window and its round trip
// completes.
host.load("../lib/harness.js");
PAGE = "killed_mid_request.js";

var DYING = RUN_DIR + "\\dying-transcript.txt";
var AFTER = RUN_DIR + "\\after-transcript.txt";
var lists = 0;
function onNpGetMailInfo(text) { ++lists; }


run([
  bringUp,
  quitMessageCenter,
  function (next) { startMessageCenter("--exit-on Mail_Login", DYING, next); },
  function (next) {
    eq(plugin.MailRead(3), true, "MailRead(3), handed over");
    waitFor("the message center to die on the login", function () { return mc("--quit") === 1; }, next);
  },
  function (next) {
    eq(receivedActions(DYING).join(","), "RegisterNotify,RegisterInterface,Mail_Login",
       "what the dying message center received");
    startMessageCenter("", AFTER, next);
  },
  function (next) {
    eq(plugin.MailGetInfos(true), true, "MailGetInfos(true) after the restart");
    waitFor("the account list from the new message center", function () { return lists > 0; }, next);
  },
  function (next) {
    eq(receivedActions(AFTER).join(","), "RegisterNotify,RegisterInterface,Mail_GetAccountList",
       "what the new message center received");
    next();
  },
]);
