// Objects the page got from the plug-in are released when the instance ends.
var child = plugin.makeChild();
var again = plugin.echo(child);
if (again.describe(1) !== "Int32:1") console.log("FAIL child");
host.exit(0);
