setTimeout(function () { null.property; }, 1);
setTimeout(function () { host.exit(0); }, 200);
