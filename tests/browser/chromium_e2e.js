// The mail page, unchanged, in a real Chromium: the extension gives it the plug-in's methods
// and relays to zezo-bridge.exe under Wine, which talks to the message-center stand-in.
// Driven through the DevTools protocol by puppeteer-core against the installed chromium.
// Environment: ZEZO_REPO, ZEZO_BIN, ZEZO_RUN_DIR, ZEZO_PROFILE (prepared by
// tools/chromium-profile.sh), ZEZO_TRANSCRIPT (the message center's transcript, a Linux path).
"use strict";
const fs = require("fs");
const path = require("path");
const crypto = require("crypto");
const { execFile } = require("child_process");
const { serve } = require("./serve.js");
const { launchWithExtension } = require("./launch.js");

const repo = process.env.ZEZO_REPO;
const bin = process.env.ZEZO_BIN;
const runDir = process.env.ZEZO_RUN_DIR;
const profile = process.env.ZEZO_PROFILE;
const transcript = process.env.ZEZO_TRANSCRIPT;
const METHODS = ["MailAddAccout", "MailSetting", "MailGetInfos", "MailRead",
                 "SendAutoLoginWebFormResult", "SendAutoLoginURLResult", "SendOpenUrlResult"];

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? "ok" : "FAIL"}: ${what}`);
  if (!condition) failures++;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
async function waitFor(what, probe, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(250);
  }
}

const winePath = (p) => "Z:" + p.replace(/\//g, "\\");

// message-center.exe under Wine with a time limit; resolves to its exit status.
function messageCenter(...args) {
  return new Promise((resolve) => {
    execFile(path.join(repo, "tools/wine-run.sh"), [path.join(bin, "message-center.exe"), ...args],
             { env: { ...process.env, ZEZO_WINE_TIMEOUT: "60" } },
             (error) => resolve(error ? (typeof error.code === "number" ? error.code : -1) : 0));
  });
}

// What the message center received, in order: {action, attributes}.
function received() {
  let text = "";
  try { text = fs.readFileSync(transcript, "utf8"); } catch (e) { return []; }
  return text.split("\n").filter((l) => l.startsWith("received\t")).map((line) => {
    const action = /<Action ([^>]*?)\/?>/.exec(line);
    const attributes = {};
    if (action) for (const m of action[1].matchAll(/(\w+)='([^']*)'/g)) attributes[m[1]] = m[2];
    return attributes;
  });
}

// The page's account-list text for an accounts file of the stand-in.
function expectedList(file) {
  return fs.readFileSync(file, "utf8").split("\n").map((l) => l.replace(/\r$/, ""))
    .filter((l) => l.trim() !== "" && !l.startsWith("#"))
    .map((l) => { const f = l.split("\t"); return `${f[0] || ""};${f[1] || ""};${f[2] || ""};${f[3] || ""}|`; })
    .join("");
}

// Records, in the page world, every call of the page's onNp... functions (passing them on to
// the page's own functions) and every report of a lost bridge.
async function watchPage(page) {
  await page.evaluate(() => {
    window.__seen = [];
    window.__lost = 0;
    document.addEventListener("zezodaduzbridgelost", () => { window.__lost++; });
    for (const name of ["onNpGetMailInfo", "onNpOpenUrl", "onNpAutoLoginWebForm", "onNpAutoLoginURL"]) {
      const original = window[name];
      window[name] = function (...args) {
        const entry = { name, args };
        if (name === "onNpGetMailInfo") {
          entry.length = args[0].length;
          entry.digest = crypto.subtle.digest("SHA-256", new TextEncoder().encode(args[0])).then((d) =>
            Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, "0")).join(""));
          if (args[0].length > 4096) entry.args = ["(long)"];
        }
        window.__seen.push(entry);
        if (original) return original.apply(this, args);
      };
    }
  });
}

async function seen(page, name) {
  return page.evaluate(async (name) => {
    const found = window.__seen.filter((e) => e.name === name);
    const out = [];
    for (const e of found) out.push({ args: e.args, length: e.length, digest: e.digest ? await e.digest : undefined });
    return out;
  }, name);
}

const sha256 = (text) => crypto.createHash("sha256").update(Buffer.from(text, "utf8")).digest("hex");

async function onlyTheSevenMethods(page) {
  const result = await page.evaluate((METHODS) => {
    const plugin = document.getElementById("mailcheck");
    const other = document.createElement("embed");
    other.setAttribute("type", "application/pdf");
    const port = new MessageChannel();
    let forgedAnswers = 0;
    port.port1.onmessage = () => { forgedAnswers++; };
    // A page that tries to take the extension's channel gets nothing through it.
    window.postMessage({ type: "zezo-daduz-channel" }, "*", [port.port2]);
    port.port2.postMessage({ id: 1, method: "MailSetting", args: [] });
    return new Promise((resolve) => setTimeout(() => resolve({
      methods: METHODS.map((m) => typeof plugin[m]),
      others: ["mailread", "MailReadX", "Invoke", "postMessage", "port", "send"].map((m) => typeof plugin[m]),
      otherEmbed: METHODS.map((m) => typeof other[m]),
      ownKeys: Object.keys(plugin).length,
      runtime: !!(window.chrome && window.chrome.runtime && window.chrome.runtime.connect),
      forgedAnswers,
    }), 500));
  }, METHODS);
  check(result.methods.every((t) => t === "function"), "the embed has the seven methods");
  check(result.others.every((t) => t === "undefined"), "no other member, nor a method under another letter case");
  check(result.otherEmbed.every((t) => t === "undefined"), "an embed of another type has none of them");
  check(result.ownKeys === 0, "the object lists no members of its own");
  check(!result.runtime, "the page has no way to the extension's runtime");
  check(result.forgedAnswers === 0, "a forged channel reaches nothing");
}

// Each refused call throws at once, with the plug-in's exact text, and sends nothing.
async function argumentRules(page) {
  const before = received().length;
  const outcomes = await page.evaluate(() => {
    const plugin = document.getElementById("mailcheck");
    const cases = [
      ["MailGetInfos", []], ["MailGetInfos", [1]], ["MailGetInfos", ["true"]],
      ["MailRead", []], ["MailRead", [0]], ["MailRead", [0.7]], ["MailRead", ["7"]], ["MailRead", [1, 2]],
      ["SendOpenUrlResult", ["s"]], ["SendOpenUrlResult", [5, "s"]], ["SendAutoLoginURLResult", ["s", "7"]],
      ["SendAutoLoginWebFormResult", ["a", "b", "c"]],
    ];
    return cases.map(([m, a]) => {
      try { return typeof plugin[m](...a); } catch (e) { return e.message; }
    });
  });
  const expected = ["parameter is invalid", "parameter is invalid", "parameter is invalid",
                    "parameter is invalid", "parameter is invalid", "parameter is invalid", "parameter is invalid",
                    "parameter is invalid", "parameters is invalid", "parameter[0] is invalid",
                    "parameter[1] is invalid", "parameters is invalid"];
  check(JSON.stringify(outcomes) === JSON.stringify(expected), `refused arguments throw the plug-in's texts (${outcomes})`);
  await sleep(1000);
  check(received().length === before, "refused calls send nothing");
}

async function main() {
  // The page-world script and the content script must run on the same pages.
  const scripts = JSON.parse(fs.readFileSync(path.join(repo, "extension/manifest.json"), "utf8")).content_scripts;
  check(scripts.length === 2 && JSON.stringify(scripts[0].matches) === JSON.stringify(scripts[1].matches),
        "both content scripts run on the same mail-site origins");

  // A clean start: no message center left from earlier runs.
  for (let i = 0; i < 10 && (await messageCenter("--quit")) !== 1; i++);
  fs.rmSync(transcript, { force: true });

  const server = await serve(path.join(repo, "examples"));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const browser = await launchWithExtension(repo, profile, true);
  try {
    const page = await browser.newPage();
    page.on("console", (m) => { if (m.type() === "error") console.log(`page console: ${m.text()}`); });
    await page.goto(`${origin}/page.html`, { waitUntil: "load" });
    await watchPage(page);

    await onlyTheSevenMethods(page);
    await argumentRules(page);

    // The page's first call started the message center through the library; the bridge's
    // look three seconds later registered, and told the page, whose calls now answer true.
    await waitFor("the registration", () => received().some((a) => a.Name === "RegisterInterface"), 60000);
    await sleep(1000);
    check(await page.evaluate(() => document.getElementById("mailcheck").MailGetInfos(true)) === true,
          "after the bridge found the message center by itself, a call answers true at once");

    // A forced MailGetInfos is sent and its list reaches onNpGetMailInfo.
    await waitFor("the message center", () => page.evaluate(() =>
      document.getElementById("mailcheck").MailGetInfos.promise(true)), 60000);
    const fixture = path.join(repo, "tests/e2e/fixtures/accounts.txt");
    const list = expectedList(fixture);
    const lists = await waitFor("the account list", async () => {
      const s = await seen(page, "onNpGetMailInfo");
      return s.some((e) => e.args[0] === list) && s;
    });
    check(lists.some((e) => e.args[0] === list), `onNpGetMailInfo received the exact list, non-ANSI names intact: ${list}`);
    check(await page.evaluate(() => document.getElementById("mailcheck").MailGetInfos(true)) === true,
          "once the bridge has found the message center, calls answer true at once");
    const rows = await page.evaluate(() => document.querySelectorAll("#accounts tr").length);
    // The page splits at every "|", the one inside an address included.
    check(rows === list.split("|").filter(Boolean).length, `the page drew its accounts (${rows} rows)`);
    check(await page.evaluate(() => window.__lost) === 0, "the bridge has not been lost");

    // A navigation request: the page's function answers, the message center receives it.
    const url = `${origin}/opened.html`;
    const sessionId = "s-42-中文-é";
    check(await messageCenter("--send", "OpenURL", "--url", url, "--session-id", sessionId,
                              "--frame-id", "7", "--open-type", "1") === 0, "the message center sent OpenURL");
    const opened = await waitFor("onNpOpenUrl", () => seen(page, "onNpOpenUrl").then((s) => s.length && s));
    check(JSON.stringify(opened[0].args) === JSON.stringify([url, sessionId, 7, 1]), `onNpOpenUrl(${opened[0].args})`);
    const answer = await waitFor("OpenURLResult", () =>
      received().find((a) => a.Name === "OpenURLResult"), 30000);
    check(answer.SessionID === sessionId && answer.FrameID === "7",
          `the message center recorded OpenURLResult SessionID='${answer.SessionID}' FrameID='${answer.FrameID}'`);

    // A list near 30 MiB: 5000 accounts whose addresses are long Chinese texts.
    const bigFile = path.join(runDir, "big-accounts.txt");
    const lines = [];
    for (let i = 1; i <= 5000; i++) lines.push(`${i}\t${"邮件".repeat(1000)}${i}@例子.中国\t${i % 9}\t${i % 4}`);
    fs.writeFileSync(bigFile, lines.join("\n") + "\n");
    const big = expectedList(bigFile);
    const bigBytes = Buffer.byteLength(big, "utf8");
    check(await messageCenter("--send", "Mail_GetAccountListResult", "--accounts", winePath(bigFile)) === 0,
          `the message center sent a list of ${bigBytes} bytes`);
    const bigSeen = await waitFor("the large list", async () =>
      (await seen(page, "onNpGetMailInfo")).find((e) => e.length > 4096), 120000);
    check(bigSeen.length === big.length && bigSeen.digest === sha256(big),
          `the list of ${(bigBytes / 1048576).toFixed(1)} MiB arrived whole`);

    // A second page gets a session of its own: the message center's notification for the page
    // that registered last reaches that page only.
    const second = await browser.newPage();
    await second.goto(`${origin}/page.html`, { waitUntil: "load" });
    await watchPage(second);
    await waitFor("the second page's session", () => second.evaluate(() =>
      document.getElementById("mailcheck").MailGetInfos.promise(true)));
    const before = (await seen(page, "onNpOpenUrl")).length;
    check(await messageCenter("--send", "OpenURL", "--url", url, "--session-id", "s-2", "--frame-id", "2") === 0,
          "the message center sent OpenURL to the second page");
    const secondOpened = await waitFor("onNpOpenUrl in the second page", () =>
      seen(second, "onNpOpenUrl").then((s) => s.length && s));
    check(secondOpened[0].args[1] === "s-2", "the second page received its navigation request");
    check((await seen(page, "onNpOpenUrl")).length === before, "the first page did not");
    await second.close();

    // A bridge that dies: the page hears of it, and the next call starts a new one.
    const pidsFile = path.join(profile, "bridge-pids");
    const pids = fs.readFileSync(pidsFile, "utf8").trim().split("\n");
    check(pids.length === 1, "one bridge served the page so far");
    // The wrapper's pid is its time limit's; the bridge is that process's child.
    let children = [];
    try {
      children = fs.readFileSync(`/proc/${pids[0]}/task/${pids[0]}/children`, "utf8").trim().split(/\s+/).filter(Boolean);
    } catch (e) {}
    check(children.length === 1, `the bridge process was found (${children})`);
    for (const child of children) process.kill(Number(child), "SIGKILL");
    await waitFor("the page to hear of the lost bridge", () => page.evaluate(() => window.__lost > 0));
    check(await page.evaluate(() => document.getElementById("mailcheck").MailSetting()) === false,
          "after the loss the first call answers false at once");
    check(await waitFor("a new bridge", () => page.evaluate(() =>
      document.getElementById("mailcheck").MailGetInfos.promise(true))), "the next call is served by a new bridge");
    check(fs.readFileSync(pidsFile, "utf8").trim().split("\n").length === 2, "a second bridge was started");

    // Closing the tab ends its session: its window is gone, so the message center has no
    // registered page to send to.
    check(await messageCenter("--send", "OnMailReceived") === 0, "while the page is open, notifications reach it");
    await page.close();
    const status = await waitFor("the session's window to go", async () => {
      const s = await messageCenter("--send", "OnMailReceived");
      return s === 2 && s;
    });
    check(status === 2, "after the tab closed, nothing of its session is left to send to");
  } finally {
    await browser.close().catch(() => {});
    server.close();
    await messageCenter("--quit");
  }
  if (failures) throw new Error(`${failures} check(s) failed`);
  console.log("browser e2e ok");
}

main().catch((error) => {
  console.log(`FAIL: ${error && error.stack || error}`);
  process.exit(1);
});
