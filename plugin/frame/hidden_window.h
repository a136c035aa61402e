// The procedure of every instance's hidden window: the retry timer and the message
// center's posted messages.
#pragma once

#include <windows.h>

LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
