function onBoom() { throw new Error("from the callback"); }
plugin.callPage("onBoom");
console.log("after");
