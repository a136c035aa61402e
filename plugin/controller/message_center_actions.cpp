// Finding or starting the message center, registering with it, and the four page-requested
// actions. Nothing here waits for an answer.
#include <climits>

#include "controller/actions_constants.h"
#include "controller/browser_path.h"
#include "controller/frame_lookup.h"
#include "controller/launch_state.h"
#include "controller/retry_timer.h"
#include "controller/tick_clock.h"
#include "frame/log.h"
#include "frame/zezo_daduz_plugin.h"
#include "link/transport.h"

namespace {

enum class Lookup { Absent, Unusable, Found };

// Asks the library whether the message center runs and finds its window. A window new to
// the instance is registered with first, and remembered only when both registrations were
// handed over, so that the next action tries again. Without a hidden window the instance has
// no sender handle to register, so such a window is Unusable: nothing is sent to it.
Lookup LookForMessageCenter(ZezoDaduzPlugin& plugin, HWND* center) {
    *center = nullptr;
    if (!plugin.getNotifyExeWnd(kNotifyVersion)) return Lookup::Absent;
    HWND found = FindMessageCenterWindow(plugin.GetReceiverName());
    if (!found) return Lookup::Absent;
    if (!plugin.hiddenWindow) return Lookup::Unusable;
    if (found != plugin.lastMessageCenterWindow && plugin.client.Register(&plugin))
        plugin.lastMessageCenterWindow = found;
    *center = found;
    return Lookup::Found;
}

// An action's code for what became of its request.
uint16_t ActionCode(SendOutcome outcome) {
    return outcome == SendOutcome::Sent ? kActionSent : kActionUnreachable;
}

void CountUnforcedGetInfos() {
    int32_t& count = ProcessActionState().unforcedGetInfosCount;
    if (count < INT32_MAX) ++count;
}

}  // namespace

HWND ZezoDaduzPlugin::EnsureMessageCenter(bool forced) {
    if (!LoadNotifyLibrary()) return nullptr;
    HWND center = nullptr;
    if (LookForMessageCenter(*this, &center) != Lookup::Absent) return center;

    // Read on every call that finds no window, before the throttle is consulted.
    std::wstring commandLine = MessageCenterCommandLine();

    ActionProcessState& state = ProcessActionState();
    uint32_t now = CurrentTickCount();
    if (!forced && !LaunchThrottleOpen(now, state.lastLaunchTick)) return nullptr;
    state.lastLaunchTick = now;
    loadNotifyExe(kLaunchArgument1, kLaunchArgument2, kLaunchArgument3, kNotifyVersion,
                  commandLine.c_str(), forced ? kLaunchModeForced : kLaunchModeNormal);
    // Without a hidden window there is nothing to look again from; a timer on a null window
    // would be a thread timer that nothing ever kills.
    if (hiddenWindow) ArmRetryTimer(hiddenWindow);
    return nullptr;
}

uint16_t ZezoDaduzPlugin::MailAddAccout() {
    WriteLog(kActionCategory, kMailAddAccoutText);
    if (!EnsureMessageCenter(false)) return kActionUnreachable;
    return ActionCode(client.ShowAddAccount(FindBrowserFrame()));
}

uint16_t ZezoDaduzPlugin::MailSetting() {
    WriteLog(kActionCategory, kMailSettingText);
    if (!EnsureMessageCenter(false)) return kActionUnreachable;
    return ActionCode(client.ShowOptions(FindBrowserFrame()));
}

uint16_t ZezoDaduzPlugin::MailRead(int32_t accountId) {
    WriteLog(kActionCategory, kMailReadText);
    if (!EnsureMessageCenter(false)) return kActionUnreachable;
    return ActionCode(client.Login(FindBrowserFrame(), accountId));
}

uint16_t ZezoDaduzPlugin::MailGetInfos(bool forced) {
    WriteLog(kActionCategory, kMailGetInfosText);
    HWND center = nullptr;
    if (forced) {
        center = EnsureMessageCenter(true);
    } else if (ProcessActionState().unforcedGetInfosCount < 1) {
        center = EnsureMessageCenter(false);
        CountUnforcedGetInfos();
    } else {
        // Only the first unforced request in the process may start the message center.
        if (LoadNotifyLibrary()) LookForMessageCenter(*this, &center);
        CountUnforcedGetInfos();
    }
    if (!center) return kActionUnreachable;
    return ActionCode(client.GetAccountList());
}
