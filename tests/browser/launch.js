// Starts the installed Chromium with the unpacked extension in a profile prepared by
// tools/chromium-profile.sh; shared by the browser test and the demo.
"use strict";
const path = require("path");
const puppeteer = require("puppeteer-core");

function launchWithExtension(repo, profile, headless) {
  const extension = path.join(repo, "extension");
  return puppeteer.launch({
    executablePath: process.env.ZEZO_CHROMIUM || "/usr/bin/chromium",
    headless,
    userDataDir: profile,
    defaultViewport: headless ? undefined : null,
    // Puppeteer turns extensions off by default; only ours is loaded.
    ignoreDefaultArgs: ["--disable-extensions"],
    args: ["--no-sandbox", "--disable-gpu", "--disable-features=DisableLoadExtensionCommandLineSwitch",
           `--disable-extensions-except=${extension}`, `--load-extension=${extension}`],
  });
}

module.exports = { launchWithExtension };
