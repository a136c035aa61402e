// The millisecond tick count that the launch throttle reads. Tests drive it instead of
// waiting.
#pragma once

#include <cstdint>

uint32_t CurrentTickCount();

// Replaces the clock (GetTickCount) with source; null restores GetTickCount.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);
