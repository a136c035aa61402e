// A page run: the plug-in loaded and embedded as a browser does, the page script run in the
// message loop until it ends, then everything torn down in a browser's order.
#pragma once

#include "command_line.h"

int RunPage(const HostOptions& options);   // the process's exit status
