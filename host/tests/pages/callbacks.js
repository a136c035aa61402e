// Page functions reached through NPN_GetValue(NPNVWindowNPObject) + NPN_Invoke: directly from
// a method, from the plug-in's window procedure and from NPN_PluginThreadAsyncCall.
function check(actual, expected, what) {
    if (actual !== expected) { console.log("FAIL " + what + ": " + actual + " !== " + expected); host.exit(1); }
}
function onEcho(a, b, c) { return [typeof a, a, typeof b, b, c].join("|"); }
check(plugin.callPage("onEcho", "x\u00e9", 5, 2.5), "string|x\u00e9|number|5|2.5", "arguments and result");
check(plugin.callPage("onNotDefined", 1), "call failed", "undefined page function");
var kept = 0;
plugin.keep(function (n) { kept += n; return kept; });
check(plugin.callKept(4), 4, "kept function called with invokeDefault");
var pending = 2;
function done() { if (--pending === 0) { console.log("callbacks ok"); host.exit(0); } }
function onPluginMessage(n) { console.log("from window message " + n); done(); }
function onAsync() { console.log("async call"); done(); }
plugin.postMessage(5);
plugin.asyncCall("onAsync");
