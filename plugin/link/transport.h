// Both ends of the shared-memory wire to the message center: a message is written into a
// named page-file section announced with a posted message, and acknowledged with another.
#pragma once

#include <cstdint>
#include <string>

#include <windows.h>

#include "link/notify_interfaces.h"

// Writes byteCount bytes of data into a fresh section and announces it to targetWindow.
// True when the block was announced (its section then stays open until acknowledged).
bool SendSharedBlock(uint32_t byteCount, uint32_t senderWindow, HWND targetWindow, const void* data);

// The message center's window, found by its title ("_" + suffix appended when not empty).
HWND FindMessageCenterWindow(const std::wstring& suffix);

// Handles the two protocol messages (data ready, acknowledge) that reach a hidden window;
// false for any other message.
bool HandleTransportMessage(UINT message, WPARAM wParam, SE_NOTIFY::IUloSeNotifyEvent* sink,
                            HWND window, LPARAM lParam);
