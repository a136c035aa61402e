// The plug-in's folder holds no notification library (nor a message center): every request
// answers false without an exception, and stays so after the retry time has passed.
host.load("../lib/harness.js");
PAGE = "no_library.js";

function everyMethodAnswersFalse(when) {
  [
    "MailAddAccout()", "MailSetting()", "MailGetInfos(true)", "MailGetInfos(false)", "MailGetInfos(false)",
    "MailRead(1)", "SendOpenUrlResult('s', 1)", "SendAutoLoginWebFormResult('s', 1)",
    "SendAutoLoginURLResult('s', 1)",
  ].forEach(function (text) {
    var result;
    eq(thrown(function () { result = eval("plugin." + text); }), null, when + ": " + text + " throws");
    eq(result, false, when + ": " + text);
  });
}

run([
  function (next) {
    everyMethodAnswersFalse("at first");
    settle(next, 3500);   // past the time of a retry
  },
  function (next) {
    everyMethodAnswersFalse("after the retry time");
    eq(mc("--quit"), 1, "a message center running");
    eq(host.readFile(TRANSCRIPT), null, "the transcript (nothing was ever received)");
    next();
  },
]);
