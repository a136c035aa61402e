// The running stand-in: its window, what it does with every block announced to it, and the
// commands handed over by later invocations.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "accounts.h"
#include "notification.h"
#include "options.h"

class MessageCenterStandIn {
public:
    MessageCenterStandIn(std::wstring transcriptPath, std::optional<std::wstring> accountsPath);

    void SetFaults(const StandInFaults& faults) { faults_ = faults; }

    // Creates the titled window (never shown) and arms the lifetime timer.
    bool Create(unsigned lifetimeSeconds);
    HWND window() const { return window_; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Receive(uint32_t sectionNumber);
    LRESULT Control(const COPYDATASTRUCT* copy);
    bool Send(HWND target, const Notification& notification);
    std::vector<StandInAccount> Accounts(const std::optional<std::wstring>& path) const;
    void RecordAcknowledgement(uint32_t handle);

    std::wstring transcriptPath_;
    std::optional<std::wstring> accountsPath_;
    HWND window_ = nullptr;
    HWND registered_ = nullptr;
    StandInFaults faults_;
    std::map<uint32_t, int32_t> sentSections_;   // handle in a sent block's header -> its section number
};
