// zezo-bridge.exe as the browser runs it, under Wine: its registration, the check of its
// caller, and serving a stream of good and bad messages until its input ends.
// Environment: ZEZO_BIN (build/bin); Wine's settings from tools/common.sh.
"use strict";
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");

const bin = process.env.ZEZO_BIN;
const bridge = path.join(bin, "zezo-bridge.exe");
const ORIGIN = "chrome-extension://pepdmkemibjjdfkomhklpbopdoccikml/";
const FIREFOX_ID = "zezo-daduz@ulo.example";
const KEYS = ["HKCU\\Software\\Google\\Chrome\\NativeMessagingHosts\\com.ulo.zezo_daduz",
              "HKCU\\Software\\Microsoft\\Edge\\NativeMessagingHosts\\com.ulo.zezo_daduz",
              "HKCU\\Software\\Mozilla\\NativeMessagingHosts\\com.ulo.zezo_daduz"];

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? "ok" : "FAIL"}: ${what}`);
  if (!condition) failures++;
}

function wine(args, input) {
  const run = spawnSync("timeout", ["-k", "5", "60", "wine", ...args], { input: input || Buffer.alloc(0), maxBuffer: 1 << 26 });
  return { status: run.status, stdout: run.stdout, text: run.stdout.toString("utf8") };
}

function frame(text, declared) {
  const body = Buffer.isBuffer(text) ? text : Buffer.from(text, "utf8");
  const length = Buffer.alloc(4);
  length.writeUInt32LE(declared === undefined ? body.length : declared);
  return Buffer.concat([length, body]);
}

function frames(buffer) {
  const out = [];
  for (let at = 0; at + 4 <= buffer.length;) {
    const length = buffer.readUInt32LE(at);
    out.push(buffer.slice(at + 4, at + 4 + length).toString("utf8"));
    at += 4 + length;
  }
  return out;
}

function keyValue(key) {
  const run = spawnSync("timeout", ["-k", "5", "60", "wine", "reg", "query", key, "/ve"]);
  const m = /REG_SZ\s+(.*?)\r?$/m.exec(run.stdout.toString("utf8"));
  return run.status === 0 && m ? m[1] : null;
}

const chromiumManifest = path.join(bin, "com.ulo.zezo_daduz.json");
const firefoxManifest = path.join(bin, "com.ulo.zezo_daduz.firefox.json");

// Registration, and its removal.
check(wine([bridge, "--register"]).status === 0, "--register succeeds");
const chromium = JSON.parse(fs.readFileSync(chromiumManifest, "utf8"));
const firefox = JSON.parse(fs.readFileSync(firefoxManifest, "utf8"));
check(chromium.name === "com.ulo.zezo_daduz" && chromium.type === "stdio" &&
      /zezo-bridge\.exe$/.test(chromium.path) && JSON.stringify(chromium.allowed_origins) === JSON.stringify([ORIGIN]),
      "the Chromium manifest names the bridge and allows the extension's origin");
check(firefox.name === "com.ulo.zezo_daduz" && firefox.path === chromium.path &&
      JSON.stringify(firefox.allowed_extensions) === JSON.stringify([FIREFOX_ID]),
      "the Firefox manifest allows the extension's id");
const values = KEYS.map(keyValue);
check(/com\.ulo\.zezo_daduz\.json$/.test(values[0]) && values[1] === values[0] &&
      /com\.ulo\.zezo_daduz\.firefox\.json$/.test(values[2]),
      `the Chrome, Edge and Firefox keys name the manifests (${values})`);
check(wine([bridge, "--unregister"]).status === 0, "--unregister succeeds");
check(KEYS.every((key) => keyValue(key) === null), "the keys are gone");
check(!fs.existsSync(chromiumManifest) && !fs.existsSync(firefoxManifest), "the manifests are gone");
check(wine([bridge, "--register"]).status === 0, "registered again");

// Only a caller that the manifests list is served.
const refusedText = JSON.stringify({ error: "caller is not allowed to use this host" });
const callers = [
  { args: [ORIGIN], served: true },
  { args: [firefoxManifest, FIREFOX_ID], served: true },
  { args: ["chrome-extension://abcdefghijklmnopabcdefghijklmnop/"], served: false },
  { args: [firefoxManifest, "other@example.org"], served: false },
  { args: [], served: false },
];
for (const caller of callers) {
  const run = wine([bridge, ...caller.args], frame('{"session":1,"open":true}'));
  const got = frames(run.stdout);
  if (caller.served) {
    check(run.status === 0 && JSON.stringify(got) === JSON.stringify(['{"session":1,"opened":true}']),
          `served: ${caller.args.join(" ")}`);
  } else {
    check(run.status === 1 && JSON.stringify(got) === JSON.stringify([refusedText]), `refused: ${caller.args.join(" ") || "(no caller)"}`);
  }
}

// Bad input is answered and serving goes on; the end of input ends the bridge, sessions open.
const input = Buffer.concat([
  frame('{"session":1,"open":true}'),
  frame('{"session":1,"id":1,"method":"MailRead","args":[0]}'),
  frame("not json"),
  frame(""),
  frame(Buffer.alloc(1024 * 1024 + 1, 0x20)),
  frame('{"session":1,"id":2,"method":"SendOpenUrlResult","args":["s","7"]}'),
  frame('{"session":1,"id":3,"method":"Invoke","args":[]}'),
  frame('{"session":9,"id":4,"method":"MailSetting","args":[]}'),
  frame('{"session":1,"close":true}'),
  frame('{"session":1,"id":5,"method":"MailGetInfos","args":[]}'),
  frame('{"session":2,"open":true}'),
  frame('{"session":3,"open":true}'),
  frame('{"session":3,"id":6,"method":"MailGetInfos","args":[1]}'),
]);
const run = wine([bridge, ORIGIN], input);
const expected = [
  '{"session":1,"opened":true}',
  '{"session":1,"id":1,"exception":"parameter is invalid"}',
  '{"error":"message is not a JSON object"}',
  '{"error":"message is not a JSON object"}',
  `{"error":"message too large","length":${1024 * 1024 + 1}}`,
  '{"session":1,"id":2,"exception":"parameter[1] is invalid"}',
  '{"error":"unknown method","session":1,"id":3}',
  '{"error":"session does not exist","session":9,"id":4}',
  '{"session":1,"closed":true}',
  '{"error":"session does not exist","session":1,"id":5}',
  '{"session":2,"opened":true}',
  '{"session":3,"opened":true}',
  '{"session":3,"id":6,"exception":"parameter is invalid"}',
];
const got = frames(run.stdout);
check(JSON.stringify(got) === JSON.stringify(expected), `every message answered in order:\n  ${got.join("\n  ")}`);
check(run.status === 0, `the end of input ends the bridge with sessions open (status ${run.status})`);

// Input that ends inside a message.
const cut = wine([bridge, ORIGIN], Buffer.concat([frame('{"session":1,"open":true}'), frame("{", 100)]));
check(cut.status === 0 && frames(cut.stdout).length === 1, "input ending inside a message ends the bridge");

if (failures) {
  console.log(`FAIL: ${failures} check(s) failed`);
  process.exit(1);
}
console.log("bridge program ok");
