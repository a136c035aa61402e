// host.run, host.start, host.readFile, host.env and host.load.
var failures = [];
function check(ok, what) { if (!ok) failures.push(what); }
function throwsWith(fn, pattern) {
  try { fn(); } catch (e) { return pattern.test(String(e.message)); }
  return false;
}

// A program beside the host, its exit status; and a page timer due meanwhile waits.
var timerRan = false;
setTimeout(function () { timerRan = true; }, 0);
check(host.run("message-center.exe --nothing-to-do --quit") === 1, "run: arguments reach the program");
check(host.run("message-center.exe --quit") === 1, "run: exit status 1 (no message center)");
check(!timerRan, "run: page timers wait until it returns");
check(throwsWith(function () { host.run("no-such-program.exe"); }, /^cannot start .*no-such-program\.exe/),
      "run: a missing program throws");
check(throwsWith(function () { host.run("message-center.exe", 0); }, /timeout out of range/), "run: bad timeout");

check(host.readFile("no-such-file.txt") === null, "readFile: missing file gives null");
check(/function loadedHelper/.test(host.readFile("loaded.js")), "readFile: the text");
check(host.readFile("utf8.txt") === "\u00e9\u4e2d\ud83d\ude00\n", "readFile: UTF-8 text, BOM dropped");

check(host.env("ZEZO_HOST_NO_SUCH_VARIABLE") === null, "env: unset gives null");
check(host.env("ZEZO_HOST_TOOLS_VALUE") === "v\u00e9", "env: the value");

host.load("loaded.js");
check(typeof loadedHelper === "function" && loadedHelper() === 42, "load: runs in the global scope");
check(throwsWith(function () { host.load("no-such-script.js"); }, /^cannot read script no-such-script\.js/),
      "load: a missing script throws");

setTimeout(function () {
  check(timerRan, "the waiting timer ran afterwards");
  console.log(failures.length ? "FAIL: " + failures.join("; ") : "host tools ok");
}, 10);
