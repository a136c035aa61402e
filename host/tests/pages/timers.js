// Timers run in due order from the message loop; a cleared one never runs; host.exit ends
// the page with its code and nothing runs after it.
var cancelled = setTimeout(function () { console.log("cancelled"); }, 5);
clearTimeout(cancelled);
setTimeout(function () { console.log("third"); host.exit(7); }, 60);
setTimeout(function (a, b) { console.log("second", a, b); }, 30, "a", 2);
setTimeout(function () { console.log("after exit"); }, 90);
console.log("first");
