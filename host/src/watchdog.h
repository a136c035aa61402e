// The last resort of the time limit: when the page has not ended some seconds after its
// limit (the plug-in itself hangs, or native code never returns to the script engine), the
// process is ended with the time-limit status and a message.
#pragma once

#include <cstdint>

void StartWatchdog(uint32_t timeLimitSeconds);
void StopWatchdog();
