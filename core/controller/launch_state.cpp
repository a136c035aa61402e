/*
 * Holds the process-wide launch state in one function-local static and tests the launch throttle.
 */
#include "controller/launch_state.h"

#include "controller/actions_constants.h"

ActionProcessState& ProcessActionState() {
    static ActionProcessState state;
    return state;
}

bool LaunchThrottleOpen(uint32_t now, uint32_t lastLaunch) {
    return static_cast<uint32_t>(now - lastLaunch) > kLaunchThrottleMs;
}
