// Loading a library only when its file is signed by a trusted publisher, as one file: the
// file is held open, closed to writers and deleters, from the check until it is loaded, so it
// cannot be swapped between the two.
#pragma once

#include <string>

#include <windows.h>

enum class TrustedLoadResult { Loaded, CannotOpen, Untrusted, LoadFailed };

// On Loaded, *module holds the library; otherwise it is null.
TrustedLoadResult LoadTrustedLibrary(const std::wstring& path, HMODULE* module);
