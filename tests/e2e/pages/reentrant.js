// A page function called by the plug-in calls the plug-in's methods re-entrantly: from
// inside onNpGetMailInfo the page opens the first account's mailbox and asks for the list
// again; from inside onNpOpenUrl it answers and opens the options. Every call answers
// true, and every request reaches the message center.
host.load("../lib/harness.js");
PAGE = "reentrant.js";

var inside = [];
var listCalls = 0;
function onNpGetMailInfo(text) {
  ++listCalls;
  if (listCalls !== 1) return;
  var first = Number(text.split(";")[0]);
  inside.push(["MailRead", plugin.MailRead(first)]);
  inside.push(["MailGetInfos", plugin.MailGetInfos(true)]);
}
function onNpOpenUrl(url, sessionId, frameId) {
  inside.push(["SendOpenUrlResult", plugin.SendOpenUrlResult(sessionId, frameId)]);
  inside.push(["MailSetting", plugin.MailSetting()]);
  inside.push(["MailRead(0)", thrown(function () { plugin.MailRead(0); })]);
}

run([
  bringUp,
  fence,
  function (next) {
    eq(mc("--send OnMailReceived"), 0, "sending OnMailReceived");
    waitFor("the second list (asked for from inside the first)", function () { return listCalls >= 2; }, next);
  },
  function (next) {
    eq(mc("--send OpenURL --url http://a/ --session-id r1 --frame-id 5"), 0, "sending OpenURL");
    fence(next);
  },
  function (next) {
    eq(JSON.stringify(inside), JSON.stringify([["MailRead", true], ["MailGetInfos", true],
        ["SendOpenUrlResult", true], ["MailSetting", true], ["MailRead(0)", "parameter is invalid"]]),
       "the calls made from inside page functions");
    var got = received().slice(fences[1] + 1, fences[2]).map(function (r) { return r.action; });
    eq(got.join(","), "Mail_Login,Mail_GetAccountList,OpenURLResult,Mail_ShowOptions",
       "what the message center received");
    eq(listCalls, 2, "calls of onNpGetMailInfo");
    next();
  },
]);
