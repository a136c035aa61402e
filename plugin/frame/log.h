// The diagnostic log: one line per call, "[hh:mm:ss mmm] [category] text". The product
// opens no sink, so every call returns false at once; tests attach one to read the lines.
#pragma once

#include <cstdio>
#include <string>

#include <windows.h>

bool WriteLog(const char* category, const char* text) noexcept;

// Attaches a stream as the sink (the log then owns it and closes it at unload or on the next
// attach); null detaches and closes the current one.
void AttachLogSink(std::FILE* sink);

// The exact line WriteLog writes for a given local time.
std::string FormatLogLine(const SYSTEMTIME& time, const char* category, const char* text);
