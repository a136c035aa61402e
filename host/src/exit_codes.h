// The host's exit statuses. A page that ends itself with host.exit(code) exits with its code.
#pragma once

namespace exit_code {
constexpr int kOk = 0;           // --info succeeded; a page ended by going idle
constexpr int kUsage = 2;        // the command line is wrong
constexpr int kHostInput = 3;    // script file, plug-in file, its exports or NPP_New failed
constexpr int kScriptError = 4;  // an uncaught error in page script
constexpr int kTimeLimit = 5;    // the page did not end within its time limit
}  // namespace exit_code
