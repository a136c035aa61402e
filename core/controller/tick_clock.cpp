/*
 * Reads ticks from a source that a test sets, otherwise from GetTickCount.
 */
#include "controller/tick_clock.h"

#include <windows.h>

namespace {
TickSource g_source = nullptr;
}

uint32_t CurrentTickCount() { return g_source ? g_source() : GetTickCount(); }

void SetTickSource(TickSource source) { g_source = source; }
