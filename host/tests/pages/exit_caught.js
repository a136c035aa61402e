// host.exit unwinds the script; a page that catches that error gets nothing more done.
try {
    host.exit(3);
} catch (e) {
    console.log("continued");
}
console.log("continued");
