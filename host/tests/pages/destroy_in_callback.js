// The page destroys the instance from inside a callback that the plug-in's window procedure
// makes; the page keeps running and calls on `plugin` throw a clear Error.
function onPluginMessage() {
    host.destroyPlugin();
    setTimeout(function () {
        try { plugin.describe(1); console.log("FAIL call after destroy"); }
        catch (e) { console.log("after destroy: " + e); }
        if (host.destroyPlugin() !== false) console.log("FAIL second destroy");
        host.exit(0);
    }, 1);
}
plugin.postMessage(1);
