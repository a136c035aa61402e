// The field log's file. Support switches logging on by creating the folder C:\Log and off by
// removing it; the plug-in has no setting of its own. Each browser process writes its own
// file per day, so two browsers (or a browser's several plug-in processes) never share one.
#pragma once

#include <cstddef>

#include <windows.h>

constexpr wchar_t kFieldLogFolder[] = L"C:\\Log";
constexpr wchar_t kFieldLogName[] = L"ZezoDaduz";

// "<folder>\ZezoDaduz_<yyyymmdd>_<process id>.log"; false when it does not fit in capacity
// characters (the terminating NUL included).
bool FieldLogFileName(const wchar_t* folder, const SYSTEMTIME& date, DWORD processId, wchar_t* buffer,
                      size_t capacity) noexcept;

// Attaches the log sink to today's file in `folder` when that folder exists and the file can
// be opened for appending; otherwise the log stays without a sink. True when it was attached.
// The plug-in passes kFieldLogFolder; tests pass a folder of their own.
bool OpenFieldLog(const wchar_t* folder) noexcept;
