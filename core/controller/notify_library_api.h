// The two entries of the notification library "RizedoRuvo.dll", declared once for both
// sides: the plug-in binds them by name, the library (notify-library/) implements them.
// Both are __stdcall and exported under their undecorated names (a .def file), so that
// GetProcAddress finds them by the names below. Every text argument is a NUL-terminated
// UTF-16 string owned by the caller for the duration of the call.
#pragma once

#include <cstdint>

// "GetUloNotifyExeWnd"(version): whether the message center runs. Non-zero (pointer-sized)
// means present; the caller then finds the window by its title itself, so the value itself
// carries no other meaning.
typedef intptr_t(__stdcall* GetNotifyExeWndFunc)(const wchar_t* version);

// "LoadUloNotifyExeEx2"(a, b, c, version, commandLine, mode): starts the message center
// and returns at once, without waiting for its window. commandLine is what the message
// center gets as its arguments; mode is 2 for a forced start, 0 otherwise. a, b, c and
// version identify the caller and carry no behaviour. No result.
typedef void(__stdcall* LoadNotifyExeFunc)(const wchar_t* a, const wchar_t* b, const wchar_t* c,
                                           const wchar_t* version, const wchar_t* commandLine,
                                           int32_t mode);

constexpr char kLoadNotifyExeExport[] = "LoadUloNotifyExeEx2";
constexpr char kGetNotifyExeWndExport[] = "GetUloNotifyExeWnd";
