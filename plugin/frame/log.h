// The diagnostic log: one line per call, "[hh:mm:ss mmm] [category] text", flushed at once.
// Without a sink every call returns false at once. The module attaches one when the field
// log's folder exists (log_sink.h); tests attach their own to read the lines. Never throws:
// it runs under the loader and inside every edge of the plug-in.
#pragma once

#include <cstdio>
#include <string>

#include <windows.h>

bool WriteLog(const char* category, const char* text) noexcept;

// Attaches a stream as the sink (the log then owns it and closes it at unload or on the next
// attach); null detaches and closes the current one.
void AttachLogSink(std::FILE* sink) noexcept;

// The exact line WriteLog writes for a given local time.
std::string FormatLogLine(const SYSTEMTIME& time, const char* category, const char* text);
