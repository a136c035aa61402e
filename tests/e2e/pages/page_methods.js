// Every page method's argument checks, and what accepted arguments send to the message
// center: a table of rejected calls (the exact exception text, nothing sent) and a table of
// accepted calls (answer true, and the message the message center received).
host.load("../lib/harness.js");
PAGE = "page_methods.js";

var rejected = [
  // [call, exception text]
  ["MailGetInfos()", "parameter is invalid"],
  ["MailGetInfos(1)", "parameter is invalid"],
  ["MailGetInfos('true')", "parameter is invalid"],
  ["MailGetInfos(null)", "parameter is invalid"],
  ["MailRead()", "parameter is invalid"],
  ["MailRead(0)", "parameter is invalid"],
  ["MailRead(0.7)", "parameter is invalid"],
  ["MailRead(-0.5)", "parameter is invalid"],
  ["MailRead('3')", "parameter is invalid"],
  ["MailRead(true)", "parameter is invalid"],
  ["MailRead(null)", "parameter is invalid"],
  ["MailRead(undefined)", "parameter is invalid"],
  ["MailRead(3, 4)", "parameter is invalid"],
  ["MailRead(NaN)", "parameter is invalid"],
  ["MailRead(4294967296)", "parameter is invalid"],   // wraps to 0
];
["SendOpenUrlResult", "SendAutoLoginWebFormResult", "SendAutoLoginURLResult"].forEach(function (m) {
  rejected.push([m + "()", "parameters is invalid"]);
  rejected.push([m + "('abc')", "parameters is invalid"]);
  rejected.push([m + "('abc', 7, 8)", "parameters is invalid"]);
  rejected.push([m + "(5, 'abc')", "parameter[0] is invalid"]);   // the first failure stops the checks
  rejected.push([m + "(null, 7)", "parameter[0] is invalid"]);
  rejected.push([m + "('abc', 'def')", "parameter[1] is invalid"]);
  rejected.push([m + "('abc', '7')", "parameter[1] is invalid"]);
  rejected.push([m + "('abc', true)", "parameter[1] is invalid"]);
  rejected.push([m + "('abc', undefined)", "parameter[1] is invalid"]);
});

var accepted = [
  // [call, action received, attributes of "Action" or "Data" that must match]
  ["MailAddAccout()", "Mail_ShowAddAccount", {}],
  ["MailAddAccout(1, 'x', null)", "Mail_ShowAddAccount", {}],
  ["MailSetting()", "Mail_ShowOptions", {}],
  ["MailSetting('ignored')", "Mail_ShowOptions", {}],
  ["MailGetInfos(true)", "Mail_GetAccountList", {}],
  ["MailGetInfos(false, 'ignored')", "Mail_GetAccountList", {}],
  ["MailRead(7)", "Mail_Login", { data: { AccountID: "7" } }],
  ["MailRead(3.9)", "Mail_Login", { data: { AccountID: "3" } }],
  ["MailRead(-3.9)", "Mail_Login", { data: { AccountID: "-3" } }],
  ["MailRead(-2)", "Mail_Login", { data: { AccountID: "-2" } }],
  ["MailRead(4294967299)", "Mail_Login", { data: { AccountID: "3" } }],
  ["MailRead(2147483648)", "Mail_Login", { data: { AccountID: "-2147483648" } }],
  ["SendOpenUrlResult('abc', 7)", "OpenURLResult", { action: { SessionID: "abc", FrameID: "7" } }],
  ["SendOpenUrlResult('', 0)", "OpenURLResult", { action: { SessionID: "", FrameID: "0" } }],
  ["SendOpenUrlResult('s', 2.5)", "OpenURLResult", { action: { SessionID: "s", FrameID: "2" } }],
  ["SendOpenUrlResult('s', -9)", "OpenURLResult", { action: { SessionID: "s", FrameID: "-9" } }],
  ["SendOpenUrlResult('\u4e2d\u6587-\u00e9-\ud83d\ude00', 1)", "OpenURLResult",
   { action: { SessionID: "\u4e2d\u6587-\u00e9-\ud83d\ude00", FrameID: "1" } }],
  ["SendAutoLoginWebFormResult('form-1', 12)", "AutoLoginWebFormResult",
   { action: { SessionID: "form-1", FrameID: "12" } }],
  ["SendAutoLoginURLResult('url-1', -1)", "AutoLoginURLResult", { action: { SessionID: "url-1", FrameID: "-1" } }],
];

function call(text) {
  return eval("plugin." + text);
}

function matches(record, expected) {
  var ok = true;
  Object.keys(expected.action || {}).forEach(function (k) { ok = ok && record.attrs[k] === expected.action[k]; });
  Object.keys(expected.data || {}).forEach(function (k) { ok = ok && record.dataAttrs[k] === expected.data[k]; });
  return ok;
}

var steps = [
  function (next) {
    // Names are case-sensitive: a wrong case is no method at all.
    eq(typeof plugin.mailread, "undefined", "plugin.mailread");
    check(thrown(function () { plugin.mailread(1); }) !== null, "plugin.mailread(1) throws");
    eq(typeof plugin.MailRead, "function", "plugin.MailRead");
    bringUp(next);
  },
  fence,
  function (next) {
    rejected.forEach(function (c) {
      var result = "not called";
      var message = thrown(function () { result = call(c[0]); });
      eq(message, c[1], c[0] + " throws");
      eq(result, "not called", c[0] + " gives no result");
    });
    fence(next);
  },
  function (next) {
    eq(sinceLastFence().length, 0, "messages sent by rejected calls");
    next();
  },
];

accepted.forEach(function (c) {
  steps.push(function (next) {
    var message = thrown(function () { eq(call(c[0]), true, c[0]); });
    eq(message, null, c[0] + " throws");
    fence(next);
  });
  steps.push(function (next) {
    var got = sinceLastFence();
    // An account-list request is answered, which sends nothing more from the plug-in.
    check(got.length === 1 && got[0].action === c[1] && matches(got[0], c[2]),
          c[0] + " sends " + c[1] + " " + JSON.stringify(c[2]) + "; received " +
          JSON.stringify(got.map(function (r) { return r.text; })));
    next();
  });
});

run(steps);
