// The library beside the plug-in fails the trust check (unsigned, signed by an untrusted
// signer, or altered after signing), while message-center.exe is there to be started: the
// plug-in never loads it, so nothing starts the message center, and every request answers
// false without an exception.
host.load("../lib/harness.js");
PAGE = "refused_library.js";

var requests = ["MailGetInfos(true)", "MailAddAccout()", "MailSetting()", "MailRead(1)", "SendOpenUrlResult('s', 1)"];

run([
  function (next) {
    requests.forEach(function (text) {
      var result;
      eq(thrown(function () { result = eval("plugin." + text); }), null, text + " throws");
      eq(result, false, text);
    });
    // Long enough for a started message center to show its window, and for the retry.
    settle(next, 4000);
  },
  function (next) {
    eq(plugin.MailGetInfos(true), false, "a forced request after the wait");
    eq(mc("--quit"), 1, "a message center running");
    eq(host.readFile(TRANSCRIPT), null, "the transcript (nothing was ever received)");
    next();
  },
]);
