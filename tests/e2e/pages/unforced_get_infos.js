// Runs beside the launch recorder (see launch_throttle.js). Only the first unforced
// MailGetInfos in the process may start the message center: later unforced calls only look,
// even once the throttle would allow a launch; another request then still launches.
host.load("../lib/harness.js");
PAGE = "unforced_get_infos.js";

function launches() {
  var text = host.readFile(RUN_DIR + "\\launches.txt");
  return text === null ? [] : text.split("\n").filter(Boolean);
}

run([
  function (next) {
    eq(plugin.MailGetInfos(false), false, "the first unforced MailGetInfos");
    waitFor("its launch", function () { return launches().length === 1; }, next);
  },
  function (next) { settle(next, 700); },   // the throttle is open again
  function (next) {
    eq(plugin.MailGetInfos(false), false, "the second unforced MailGetInfos");
    eq(plugin.MailGetInfos(false), false, "the third unforced MailGetInfos");
    // Launches at once when it does; the count below tells whether the calls above did too.
    eq(plugin.MailSetting(), false, "MailSetting() after them");
    waitFor("MailSetting's launch", function () { return launches().length >= 2; }, next);
  },
  function (next) { settle(next, 1000); },
  function (next) {
    eq(launches().length, 2, "launches (first unforced MailGetInfos, MailSetting)");
    next();
  },
]);
