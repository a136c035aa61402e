// NPN_SetException becomes an Error with the plug-in's text; a failed call without one throws too.
function expectThrow(f, pattern, what) {
    try { f(); } catch (e) {
        if (!(e instanceof Error) || !pattern.test(e.message)) { console.log("FAIL " + what + ": " + e); host.exit(1); }
        return;
    }
    console.log("FAIL " + what + ": no error"); host.exit(1);
}
expectThrow(function () { plugin.fail(); }, /^boom from the plug-in$/, "exception text");
expectThrow(function () { plugin.failSilently(); }, /Error calling method on NPObject/, "silent failure");
expectThrow(function () { plugin.nothing(); }, /not callable/, "unknown method");
// The exception of one call does not leak into the next.
if (plugin.describe(1) !== "Int32:1") { console.log("FAIL exception leaked"); host.exit(1); }
console.log("exceptions ok");
host.exit(0);
