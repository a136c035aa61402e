#!/usr/bin/env bash
# Opens examples/page.html in Chromium with the extension; the page's first request has the
# bridge (zezo-bridge.exe under Wine) start the message-center stand-in. With a display the
# browser window stays open until it is closed; without one it runs headless, and after the
# start-up the page's accounts table and log are printed.
set -euo pipefail
source "$(dirname "$0")/common.sh"
prepare_build_and_wine
demo="$build_dir/demo-chromium"
rm -rf "$demo"
mkdir -p "$demo"
quit_message_centers
transcript="$demo/transcript.txt"
export ZEZO_MC_TRANSCRIPT="Z:${transcript//\//\\}"
export ZEZO_MC_LIFETIME=600
"$repo_root/tools/chromium-profile.sh" "$demo/profile"

export NODE_PATH="$build_dir/node/node_modules"
node -e '
const path = require("path");
const { serve } = require(path.join(process.argv[1], "tests/browser/serve.js"));
const { launchWithExtension } = require(path.join(process.argv[1], "tests/browser/launch.js"));
(async () => {
  const [repo, profile] = process.argv.slice(1);
  const headless = !process.env.DISPLAY;
  const server = await serve(path.join(repo, "examples"));
  const url = `http://127.0.0.1:${server.address().port}/page.html`;
  const browser = await launchWithExtension(repo, profile, headless);
  const page = await browser.newPage();
  await page.goto(url);
  console.log(`demo: ${url}`);
  if (!headless) {
    await new Promise((resolve) => browser.on("disconnected", resolve));
  } else {
    // The first request starts the message center; the retry registers three seconds later.
    await new Promise((resolve) => setTimeout(resolve, 6000));
    await page.click("#refresh");
    await new Promise((resolve) => setTimeout(resolve, 3000));
    console.log(await page.evaluate(() => "accounts:\n" +
      Array.from(document.querySelectorAll("#accounts tr"), (r) => "  " + r.innerText.replace(/\t/g, "  ")).join("\n") +
      "\nlog:\n" + document.getElementById("log").textContent));
    await browser.close();
  }
  server.close();
})().catch((e) => { console.error(e); process.exit(1); });
' "$repo_root" "$demo/profile"
"$repo_root/tools/wine-run.sh" "$build_dir/bin/message-center.exe" --quit >/dev/null 2>&1 || true
