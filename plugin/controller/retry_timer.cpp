/*
 * Holds the function that arms the retry timer: SetTimer, unless a test has put another in its
 * place.
 */
#include "controller/retry_timer.h"

#include "controller/actions_constants.h"

namespace {
SetTimerFunction g_setTimer = SetTimer;
}

void ArmRetryTimer(HWND hiddenWindow) {
    g_setTimer(hiddenWindow, kRetryTimerId, kRetryTimerPeriodMs, nullptr);
}

void SetRetryTimerFunction(SetTimerFunction setTimer) { g_setTimer = setTimer ? setTimer : SetTimer; }
