// The browser's address space nearly used up: the page passes a huge string to a result
// method and the message center sends a large account list. The host survives, the page
// gets false or an exception, every block the message center sent is acknowledged, and once
// the memory is given back the next round trip works.
host.load("../lib/harness.js");
PAGE = "memory_exhausted.js";

var MANY_ACCOUNTS = host.env("ZEZO_E2E_MANY_ACCOUNTS");
var HUGE_LENGTH = 6 * 1024 * 1024;     // its UTF-16 copy is twice this: larger than any hole
var HOLE = 8 * 1024 * 1024;            // the free pieces left; each holds one copy of the string
var LEAVE = 3 * HOLE;
var SAMPLES = "1;alice@example.com;3;0|2;bob@example.org;0;1|3;\u4e2d\u6587@example.cn;12;2|";

var lists = [];
function onNpGetMailInfo(text) { lists.push(text); }

function hugeString(length) {
  var s = "x";
  while (s.length < length) s += s;
  return s.substring(0, length);
}

run([
  bringUp,
  function (next) {
    var huge = hugeString(HUGE_LENGTH);
    var reserved = host.reserveMemory(LEAVE, HOLE);
    check(reserved > 256 * 1024 * 1024, "the address space was reserved (" + reserved + " bytes)");

    var answer;
    var error = thrown(function () { answer = plugin.SendOpenUrlResult(huge, 1); });
    huge = null;
    console.log("the huge result: answer " + show(answer) + ", error " + show(error));
    check(error !== null || answer === false,
          "the huge result answered false or threw (answer " + show(answer) + ", error " + show(error) + ")");

    // The notification is handled while host.run waits or right after it.
    eq(mc("--send Mail_GetAccountListResult --accounts " + quote(MANY_ACCOUNTS)), 0, "sending the large list");
    settle(next);
  },
  function (next) {
    console.log("account lists the page got while memory was short: " + lists.length);
    check(host.releaseMemory() > 0, "the reservation was given back");
    lists = [];
    eq(plugin.MailGetInfos(true), true, "MailGetInfos(true) after the memory came back");
    waitFor("the account list", function () {
      for (var i = 0; i < lists.length; ++i) if (lists[i] === SAMPLES) return true;
      return false;
    }, next);
  },
  function (next) {
    // Every block the message center sent came back acknowledged: the large list too.
    waitFor("an acknowledgement for every block sent", function () {
      var records = transcript();
      var sent = records.filter(function (r) { return r.kind === "sent"; });
      var acknowledged = {};
      records.forEach(function (r) { if (r.kind === "acknowledged") acknowledged[r.section] = true; });
      return sent.length >= 2 && sent.every(function (r) { return acknowledged[r.section]; });
    }, next);
  },
]);
