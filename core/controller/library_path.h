// Where the notification library is: beside the plug-in's own module file.
#pragma once

#include <string>

// The library's full path; false when the plug-in's own path cannot be had in full or the
// combined path does not fit.
bool NotifyLibraryPath(std::wstring* path);
