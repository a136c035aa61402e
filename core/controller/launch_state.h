// Values shared by every instance in the process, without a lock: all instances run on the
// browser's plug-in thread. Zero at module load and never reset.
#pragma once

#include <cstdint>

struct ActionProcessState {
    uint32_t lastLaunchTick = 0;        // tick count of the last launch request
    int32_t unforcedGetInfosCount = 0;  // unforced MailGetInfos actions so far (saturates)
};

ActionProcessState& ProcessActionState();

// Whether an unforced launch may be requested now: more than the throttle period since the
// last one, measured as an unsigned difference so that the tick count's wrap is harmless.
bool LaunchThrottleOpen(uint32_t now, uint32_t lastLaunch);
