/*
 * Writes timestamped lines to one process-wide FILE sink the module owns; AttachLogSink swaps it,
 * WriteLog prints into it, and FormatLogLine builds the same line as a string.
 */
#include "log.h"

namespace {

const char kLineFormat[] = "[%02d:%02d:%02d %03d] [%s] %s\n";

std::FILE* g_sink = nullptr;
SYSTEMTIME g_lastTime;

struct SinkCloser {
    ~SinkCloser() { AttachLogSink(nullptr); }
} g_sinkCloser;  // closes the sink when the module is unloaded

}  // namespace

void AttachLogSink(std::FILE* sink) noexcept {
    // Re-attaching the stream already held must not close it, or later writes would go to a closed
    // file.
    if (g_sink && g_sink != sink) std::fclose(g_sink);
    g_sink = sink;
}

std::string FormatLogLine(const SYSTEMTIME& time, const char* category, const char* text) {
    // Measures first: category "error" and text "out of memory" give 15 + 8 + 13 + 1 = 37
    // characters.
    int length = std::snprintf(nullptr, 0, kLineFormat, time.wHour, time.wMinute, time.wSecond,
                               time.wMilliseconds, category, text);
    if (length <= 0) return std::string();
    // One extra for snprintf's terminating NUL, dropped again by the resize below.
    std::string line(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&line[0], line.size(), kLineFormat, time.wHour, time.wMinute, time.wSecond,
                  time.wMilliseconds, category, text);
    line.resize(static_cast<size_t>(length));
    return line;
}

bool WriteLog(const char* category, const char* text) noexcept {
    if (!g_sink) return false;
    // A null text would make the format undefined; a line is still worth having.
    if (!category) category = "";
    if (!text) text = "";
    GetLocalTime(&g_lastTime);
    if (std::fprintf(g_sink, kLineFormat, g_lastTime.wHour, g_lastTime.wMinute, g_lastTime.wSecond,
                     g_lastTime.wMilliseconds, category, text) <= 0)
        return false;
    std::fflush(g_sink);
    return true;
}
