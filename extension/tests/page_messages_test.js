// The checks of what crosses between the page and the extension (page-messages.js), run in
// node: every shape the page could forge is dropped, and what passes is a fresh copy.
"use strict";
const fs = require("fs");
const path = require("path");
const vm = require("vm");

const context = {};
vm.runInNewContext(fs.readFileSync(path.join(__dirname, "..", "page-messages.js"), "utf8") +
                   "\nthis.ZezoPageMessages = ZezoPageMessages;", context);
const { checkPageMessage, checkBridgeMessage } = context.ZezoPageMessages;
// Values made in this realm, as the content script receives them from its own channel.
const local = (value) => vm.runInNewContext(`(${JSON.stringify(value)})`, context);

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? "ok" : "FAIL"}: ${what}`);
  if (!condition) failures++;
}

const call = (extra) => local(Object.assign({ id: 1, method: "MailRead", args: [7] }, extra));

// Page to extension.
const accepted = [
  [local({ open: true }), "the early open"],
  [call({}), "a call"],
  [call({ method: "SendOpenUrlResult", args: ["s", -1.5] }), "a result with a fractional frame id"],
  [call({ args: [null, true, "x", 0] }), "every kind of argument"],
  [call({ args: new Array(16).fill(1) }), "sixteen arguments"],
  [call({ args: ["x".repeat(65536)] }), "a text of 65536 characters"],
];
for (const [message, what] of accepted) check(checkPageMessage(message) !== null, `accepted: ${what}`);

const refused = [
  [null, "null"], ["MailRead", "a text"], [local([1]), "an array"],
  [local({ open: false }), "open false"], [local({ open: true, id: 1 }), "open with more"],
  [call({ method: "mailread" }), "a method in another letter case"],
  [call({ method: "constructor" }), "constructor"], [call({ method: "__proto__" }), "__proto__"],
  [call({ method: "toString" }), "toString"], [call({ method: 7 }), "a number as method"],
  [call({ id: 0 }), "id 0"], [call({ id: -1 }), "a negative id"], [call({ id: 1.5 }), "a fractional id"],
  [call({ id: "1" }), "a text id"], [call({ id: 2147483648 }), "an id beyond 32 bits"],
  [call({ args: "7" }), "args as a text"], [call({ args: local({ 0: 7, length: 1 }) }), "array-like args"],
  [call({ args: new Array(17).fill(1) }), "seventeen arguments"],
  [call({ args: ["x".repeat(65537)] }), "a text of 65537 characters"],
  [call({ args: [local({})] }), "an object argument"], [call({ args: [local([1])] }), "an array argument"],
  [call({ session: 2 }), "a call naming a session"], [call({ extra: 1 }), "a call with another field"],
  [Object.assign(Object.create({ id: 1, method: "MailRead", args: [7] })), "fields from a prototype"],
  [vm.runInNewContext("Object.assign(Object.create(null), {id: 1, method: 'MailRead', args: [7]})", context),
   "an object without prototype"],
];
for (const [message, what] of refused) check(checkPageMessage(message) === null, `refused: ${what}`);

const original = call({ args: [1, "a"] });
const copy = checkPageMessage(original);
original.args.push(2);
check(copy.args.length === 2 && copy !== original && copy.args !== original.args, "what passes is a copy");

// Bridge to page.
const events = [
  [{ event: "onNpGetMailInfo", args: ["1;a;2;3|"] }, true],
  [{ event: "onNpOpenUrl", args: ["u", "s", 7, 1] }, true],
  [{ event: "onNpAutoLoginWebForm", args: ["s", 7, 1, "d"] }, true],
  [{ event: "onNpAutoLoginURL", args: ["u", "s", 7, 1, "d"] }, true],
  [{ event: "onNpOpenUrl", args: ["u", "s", 7.5, 1] }, false],
  [{ event: "onNpOpenUrl", args: ["u", "s", "7", 1] }, false],
  [{ event: "onNpOpenUrl", args: ["u", "s", 7] }, false],
  [{ event: "onNpGetMailInfo", args: [1] }, false],
  [{ event: "alert", args: ["x"] }, false],
  [{ event: "constructor", args: [] }, false],
  [{ event: "hasOwnProperty", args: ["x"] }, false],
  [{ id: 3, result: true, reachable: true }, true],
  [{ id: 3, exception: "parameter is invalid" }, true],
  [{ id: 3, error: "session does not exist" }, true],
  [{ id: 3 }, false],
  [{ lost: true }, true],
  [{ reachable: true }, true],
  [{ reachable: "yes" }, false],
];
for (const [message, passes] of events)
  check((checkBridgeMessage(local(message)) !== null) === passes, `${passes ? "passed" : "dropped"}: ${JSON.stringify(message)}`);

if (failures) {
  console.log(`FAIL: ${failures} check(s) failed`);
  process.exit(1);
}
console.log("page messages ok");
