// --info: load the plug-in as a browser does, embed it once, and report every step.
#pragma once

#include "command_line.h"

int RunInfo(const HostOptions& options);
