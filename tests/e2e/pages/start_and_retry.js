// No message center runs. The first request answers false and has the library start it; the
// plug-in looks again once, 3 s later, and registers then ("RegisterNotify", then
// "RegisterInterface" with SessionID "init", both naming its window). The next request is
// sent at once, without registering again, and the account list reaches the page.
host.load("../lib/harness.js");
PAGE = "start_and_retry.js";

var lists = [];
function onNpGetMailInfo(text) { lists.push(text); }

run([
  function (next) {
    eq(mc("--quit"), 1, "a message center running at the start");
    eq(plugin.MailRead(1), false, "MailRead(1) while none runs");
    eq(host.readFile(TRANSCRIPT), null, "the transcript right after the request (nothing sent)");
    waitFor("the registration after the retry", function () {
      return receivedActions().indexOf("RegisterInterface") >= 0;
    }, next);
  },
  function (next) {
    var got = received();
    eq(got.map(function (r) { return r.action; }).join(","), "RegisterNotify,RegisterInterface",
       "what the message center received from the retry");
    eq(got[0].data, "OnMailReceived,OnAccountChanged", "the notifications subscribed to");
    eq(got[1].data, "OpenURL,AutoLoginWebForm,AutoLoginURL", "the interfaces offered");
    eq(got[1].attrs.SessionID, "init", "RegisterInterface's SessionID");
    check(got[0].window !== 0 && got[0].window === got[1].window, "both name the same sender window");
    eq(/Handle='(-?\d+)'/.exec(got[0].text)[1], String(got[0].window | 0), "Sender/Handle is the sending window");

    eq(plugin.MailRead(1), true, "MailRead(1) once it runs");
    eq(plugin.MailGetInfos(true), true, "MailGetInfos(true) once it runs");
    waitFor("the account list", function () { return lists.length > 0; }, next);
  },
  function (next) {
    eq(receivedActions().join(","), "RegisterNotify,RegisterInterface,Mail_Login,Mail_GetAccountList",
       "everything the message center received (no second registration)");
    eq(received()[2].dataAttrs.AccountID, "1", "Mail_Login's account");
    eq(lists[0], "1;alice@example.com;3;0|2;bob@example.org;0;1|3;\u4e2d\u6587@example.cn;12;2|",
       "the stand-in's sample accounts");
    next();
  },
]);
