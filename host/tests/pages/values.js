// Values cross as a browser passes them.
function check(actual, expected, what) {
    if (actual !== expected) { console.log("FAIL " + what + ": " + actual + " !== " + expected); host.exit(1); }
}
check(plugin.describe(1, -7, 2147483647, -2147483648), "Int32:1,Int32:-7,Int32:2147483647,Int32:-2147483648", "int32");
check(plugin.describe(2.5, 2147483648, -0, 1e300), "Double:2.5,Double:2.14748e+09,Double:-0,Double:1e+300", "double");
check(plugin.describe(true, false, null, undefined), "Bool:true,Bool:false,Null,Void", "simple");
check(plugin.describe("abc", "", "h\u00e9\u4e2d"), "String:abc,String:,String:h\u00e9\u4e2d", "strings");
check(plugin.describe({}, function () {}), "Object,Object", "objects");
check(plugin.describe(), "", "no arguments");
check(plugin.echo("\ud83d\ude00 astral"), "\ud83d\ude00 astral", "astral round trip");
check(plugin.echo(3), 3, "int back");
check(plugin.echo(0.25), 0.25, "double back");
check(plugin.echo(null), null, "null back");
check(plugin.echo(), undefined, "void back");
var page = { tag: 1 };
check(plugin.echo(page), page, "page object comes back as itself");
check(plugin.echo(plugin) !== undefined, true, "plug-in object comes back");
check(plugin.greeting, "h\u00e9llo \ud83d\ude00", "string property");
check(plugin.answer, 42, "int property");
plugin.answer = 9;
check(plugin.answer, 9, "property write");
check("answer" in plugin && "describe" in plugin && !("Describe" in plugin), true, "in operator");
check(Object.keys(plugin).join(), "answer,greeting", "enumeration");
check(typeof plugin.Describe, "undefined", "case-sensitive names");
var child = plugin.makeChild();
check(child.describe(4), "Int32:4", "object result is a plug-in object");
console.log("values ok");
host.exit(0);
