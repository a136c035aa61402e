// Which notifications make the plug-in ask for the account list again ("Mail_GetAccountList")
// and which make it register again, one notification at a time, each between two fences.
host.load("../lib/harness.js");
PAGE = "init_step.js";

var cases = [
  // [stand-in arguments, what the plug-in sends in answer]
  ["--send SetCookie --session-id init", "Mail_GetAccountList"],
  ["--send SetCookie --session-id other", ""],
  ["--send SetCookie", ""],
  ["--send SetCookie --session-id INIT", ""],
  ["--send Unknown_Action --session-id init", "Mail_GetAccountList"],
  ["--send onmailreceived --session-id init", "Mail_GetAccountList"],   // no route: only the init step
  ["--send OnSysDBReload", "Mail_GetAccountList"],
  ["--send OnSysDBReload --session-id init", "Mail_GetAccountList"],   // once, not twice
  ["--send OnMailAccountChanged", "Mail_GetAccountList"],
  ["--send OnMailAccountChanged --session-id init", "Mail_GetAccountList"],
  ["--send OnAccountChanged", ""],
  ["--send OnSysRestart", "RegisterNotify,RegisterInterface"],
  ["--send OnSysRestart --session-id init", "RegisterNotify,RegisterInterface,Mail_GetAccountList"],
  ["--send OpenURL --url http://x/ --session-id init", "Mail_GetAccountList"],
  ["--send AutoLoginURL --url http://x/ --session-id init", "Mail_GetAccountList"],   // no Data: no page call
  ["--send Mail_GetAccountListResult --session-id init", "Mail_GetAccountList"],
];

var steps = [bringUp, fence];
cases.forEach(function (c) {
  steps.push(function (next) {
    eq(mc(c[0]), 0, c[0]);
    fence(next);
  });
  steps.push(function (next) {
    eq(sinceLastFence().map(function (r) { return r.action; }).join(","), c[1], "sent after " + c[0]);
    next();
  });
});
run(steps);
