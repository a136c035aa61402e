// Member lookups on the real plug-in go through its NPClass: names are case-sensitive and
// unknown names read as undefined.
function check(ok, what) { if (!ok) { console.log("FAIL " + what); host.exit(1); } }
check(typeof plugin === "object", "plugin is an object");
check(plugin.mailread === undefined, "plugin.mailread is undefined");
check(plugin.NoSuchMember === undefined, "unknown member is undefined");
check(!("mailread" in plugin), "no mailread in plugin");
var threw = null;
try { plugin.mailread(1); } catch (e) { threw = e; }
check(threw instanceof TypeError, "calling plugin.mailread throws TypeError");
plugin.written = 5;  // the plug-in keeps no properties: the write is dropped
check(plugin.written === undefined, "property write dropped");
check(Object.keys(plugin).length === 0, "no enumerable members");
console.log("members ok");
