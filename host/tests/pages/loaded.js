// Loaded by host_tools.js through host.load.
function loadedHelper() { return 42; }
