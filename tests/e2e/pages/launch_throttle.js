// Runs where a launch recorder stands in for message-center.exe: every start the library is
// asked for adds a line to launches.txt, and no message center ever appears.
// Two requests back to back make one launch (at most one per 500 ms unless forced); a forced
// request right after makes another; the retry 3 s later makes one more, and then there is
// no further attempt. The command line is "-From:DadUdavoz" (no browser path registered).
host.load("../lib/harness.js");
PAGE = "launch_throttle.js";

function launches() {
  var text = host.readFile(RUN_DIR + "\\launches.txt");
  return text === null ? [] : text.split("\n").filter(Boolean);
}

run([
  function (next) {
    eq(plugin.MailAddAccout(), false, "MailAddAccout()");
    eq(plugin.MailSetting(), false, "MailSetting() right after");
    eq(plugin.MailGetInfos(true), false, "MailGetInfos(true) right after (forced)");
    waitFor("the retry's launch", function () { return launches().length >= 3; }, next);
  },
  function (next) {
    // Anything more would come from another retry: wait past its time.
    settle(next, 4000);
  },
  function (next) {
    var lines = launches();
    eq(lines.length, 3, "launches (first request, forced request, one retry)");
    lines.forEach(function (line, i) {
      check(/message-center\.exe"? -From:DadUdavoz$/.test(line), "launch " + (i + 1) + " command line: " + line);
    });
    next();
  },
]);
