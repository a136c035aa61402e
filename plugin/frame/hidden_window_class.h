// The lifetime of the instances' hidden windows: the one window class they share, creating a
// window for an instance, destroying it only while it is still that instance's, and keeping
// messages that other processes post from ending it or the thread's message loop.
#pragma once

#include <windows.h>

// A hidden window owned by `owner` (its instance property points at it), or null. The class
// is registered on first use; when creation fails a class that no window uses is
// unregistered again, so the next attempt registers it afresh.
HWND CreateHiddenWindow(void* owner);

// Destroys the window when it is still a live hidden window whose property names `owner`;
// anything else (a stale handle, a handle that now names another window) is left alone.
// Unregisters the class once no hidden window is left.
void DestroyOwnedHiddenWindow(HWND window, void* owner);

// The window procedure's part of the window's end, at WM_NCDESTROY: drops its property and
// its place in the count of live hidden windows.
void ForgetHiddenWindow(HWND window);

// True for a window of the hidden window class.
bool IsHiddenWindow(HWND window);

// The owner of a hidden window, for its own procedure: read from the window's extra bytes,
// where the property would cost a trip to the system on every message. Null for a window of
// any other class and once the window has been forgotten.
void* HiddenWindowOwner(HWND window);

// Removes the thread's guard against posted messages, whatever windows are left: the module
// is being unloaded and its code must not be called any more.
void RemovePostedMessageGuard();
