// Arming the hidden window's retry timer after a launch request. Tests replace the system
// call to see every arming, also one that would have gone to no window at all (a thread
// timer that nothing ever kills).
#pragma once

#include <windows.h>

void ArmRetryTimer(HWND hiddenWindow);

// Replaces SetTimer; null restores it.
using SetTimerFunction = UINT_PTR(WINAPI*)(HWND, UINT_PTR, UINT, TIMERPROC);
void SetRetryTimerFunction(SetTimerFunction setTimer);
