// Navigation requests from the message center reach onNpOpenUrl, onNpAutoLoginWebForm and
// onNpAutoLoginURL with their arguments (numbers defaulted and parsed as documented); each
// page function answers at once, and the answer reaches the message center with the same
// session and frame ids.
host.load("../lib/harness.js");
PAGE = "navigation.js";

var calls = [];
function onNpOpenUrl(url, sessionId, frameId, openType) {
  calls.push(["onNpOpenUrl"].concat(Array.prototype.slice.call(arguments)));
  plugin.SendOpenUrlResult(sessionId, frameId);
}
function onNpAutoLoginWebForm(sessionId, frameId, openType, data) {
  calls.push(["onNpAutoLoginWebForm"].concat(Array.prototype.slice.call(arguments)));
  plugin.SendAutoLoginWebFormResult(sessionId, frameId);
}
function onNpAutoLoginURL(url, sessionId, frameId, openType, data) {
  calls.push(["onNpAutoLoginURL"].concat(Array.prototype.slice.call(arguments)));
  plugin.SendAutoLoginURLResult(sessionId, frameId);
}

var URL = "http://mail.example.com/box?a=1&b=<2>";
var cases = [
  // [stand-in arguments, the page call expected (or null), the answer expected (or null)]
  ["--send OpenURL --url " + quote(URL) + " --session-id s1 --frame-id 7 --open-type 2",
   ["onNpOpenUrl", URL, "s1", 7, 2], ["OpenURLResult", "s1", "7"]],
  ["--send OpenURL --url http://a/ --session-id s2", ["onNpOpenUrl", "http://a/", "s2", 0, 1],
   ["OpenURLResult", "s2", "0"]],
  ["--send OpenURL --url http://a/ --session-id s3 --frame-id -5 --open-type " + quote(" 12a"),
   ["onNpOpenUrl", "http://a/", "s3", -5, 12], ["OpenURLResult", "s3", "-5"]],
  ["--send OpenURL --url http://a/ --session-id s4 --frame-id 99999999999 --open-type abc",
   ["onNpOpenUrl", "http://a/", "s4", 2147483647, 0], ["OpenURLResult", "s4", "2147483647"]],
  ["--send OpenURL", ["onNpOpenUrl", "", "", 0, 1], ["OpenURLResult", "", "0"]],
  ["--send OpenURL --url http://a/ --session-id " + quote("\u4f1a\u8bdd-\u00e9") + " --frame-id 3",
   ["onNpOpenUrl", "http://a/", "\u4f1a\u8bdd-\u00e9", 3, 1], ["OpenURLResult", "\u4f1a\u8bdd-\u00e9", "3"]],
  ["--send AutoLoginWebForm --session-id f1 --frame-id 3 --open-type 0 --data " + quote("user=a&pass=<b>"),
   ["onNpAutoLoginWebForm", "f1", 3, 0, "user=a&pass=<b>"], ["AutoLoginWebFormResult", "f1", "3"]],
  ["--send AutoLoginWebForm --session-id f2 --frame-id 3", null, null],
  ["--send AutoLoginURL --url http://login/ --session-id u1 --frame-id 4 --data token=xyz",
   ["onNpAutoLoginURL", "http://login/", "u1", 4, 1, "token=xyz"], ["AutoLoginURLResult", "u1", "4"]],
  ["--send AutoLoginURL --url http://login/ --session-id u2 --data " + quote(""), null, null],
];

var steps = [bringUp, fence];
cases.forEach(function (c) {
  steps.push(function (next) {
    calls = [];
    eq(mc(c[0]), 0, c[0]);
    fence(next);
  });
  steps.push(function (next) {
    eq(JSON.stringify(calls), JSON.stringify(c[1] ? [c[1]] : []), "page calls for " + c[0]);
    calls.forEach(function (call) {
      call.slice(1).forEach(function (v, i) {
        var expected = c[1][i + 1];
        eq(typeof v, typeof expected, "argument " + (i + 1) + " type for " + c[0]);
      });
    });
    var got = sinceLastFence().map(function (r) { return [r.action, r.attrs.SessionID, r.attrs.FrameID]; });
    eq(JSON.stringify(got), JSON.stringify(c[2] ? [c[2]] : []), "the answer for " + c[0]);
    next();
  });
});
run(steps);
