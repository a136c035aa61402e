// The browser's top-level frame window, which parents the message center's dialogs.
#pragma once

#include <windows.h>

// The first visible, unowned, top-level browser frame on the foreground window's thread;
// else the foreground window; without one, the desktop window.
HWND FindBrowserFrame();
