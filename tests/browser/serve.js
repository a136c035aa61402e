// A static file server on 127.0.0.1 for the browser tests and the demo: serves one folder,
// prints "serving http://127.0.0.1:PORT/" once it listens. Usable as a module (serve()) too.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css" };

function serve(root, port) {
  const server = http.createServer((request, response) => {
    let relative;
    try { relative = decodeURIComponent(new URL(request.url, "http://x").pathname); } catch (e) { relative = "/"; }
    const file = path.join(root, path.normalize(relative).replace(/^([/\\])+/, ""));
    if (!file.startsWith(path.resolve(root) + path.sep)) { response.writeHead(403); return response.end(); }
    fs.readFile(file, (error, data) => {
      if (error) { response.writeHead(404); return response.end("not found"); }
      response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(port || 0, "127.0.0.1", () => resolve(server)));
}

module.exports = { serve };

if (require.main === module) {
  serve(path.resolve(process.argv[2] || "."), Number(process.argv[3] || 0)).then((server) => {
    console.log(`serving http://127.0.0.1:${server.address().port}/`);
  });
}
