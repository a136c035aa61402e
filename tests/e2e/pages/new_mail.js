// New mail and account lists reach onNpGetMailInfo with the exact text
// "ID;Email;NewCount;IconIndex|" per account, in the message center's order: non-ASCII
// emails (accented, Chinese, beyond U+FFFF) arrive intact, ";" and "|" inside a field pass
// unchanged, and no accounts give an empty text. Run with the accounts of
// fixtures/accounts.txt (ZEZO_MC_ACCOUNTS).
host.load("../lib/harness.js");
PAGE = "new_mail.js";

var FIXTURES = host.env("ZEZO_E2E_FIXTURES");
var EXPECTED = "11;alice@example.com;2;1|" +
               "12;jos\u00e9.m\u00fcller@exemple.fr;0;4|" +
               "13;\u4e2d\u6587@\u4f8b\u5b50.\u4e2d\u56fd;7;2|" +
               "14;semi;colon|bar@example.com;1;0|" +
               "15;\ud83d\ude00@example.com;0;3|";
var calls = [];
function onNpGetMailInfo() { calls.push(Array.prototype.slice.call(arguments)); }

function expectOneCall(what, text) {
  eq(calls.length, 1, what + ": calls of onNpGetMailInfo");
  if (calls.length) {
    eq(calls[0].length, 1, what + ": its argument count");
    eq(calls[0][0], text, what + ": the account list");
  }
  calls = [];
}

run([
  bringUp,
  function (next) {
    eq(plugin.MailGetInfos(true), true, "MailGetInfos(true)");
    waitFor("the answer to MailGetInfos", function () { return calls.length > 0; }, next);
  },
  function (next) {
    expectOneCall("the answer", EXPECTED);
    eq(mc("--send OnMailReceived"), 0, "sending OnMailReceived");
    waitFor("the new mail", function () { return calls.length > 0; }, next);
  },
  function (next) {
    expectOneCall("new mail", EXPECTED);
    eq(mc("--send OnMailReceived --accounts " + quote(FIXTURES + "\\no-accounts.txt")), 0, "sending no accounts");
    waitFor("the empty list", function () { return calls.length > 0; }, next);
  },
  function (next) {
    expectOneCall("no accounts", "");
    eq(mc("--send Mail_GetAccountListResult"), 0, "sending an unasked account list");
    waitFor("the unasked list", function () { return calls.length > 0; }, next);
  },
  function (next) {
    expectOneCall("an unasked list", EXPECTED);
    next();
  },
]);
