// How the page run ends. The first reason recorded wins; once the page is ending no more
// page script runs (the script engine's timeout hook stops any that is running).
#pragma once

#include <cstdint>

enum class PageEnd { Running, Exit, ScriptError, TimeLimit, Idle };

struct PageState {
    PageEnd end = PageEnd::Running;
    int exitCode = 0;
    uint64_t deadlineTick = UINT64_MAX;  // GetTickCount64 value of the time limit
    void (*onEnd)() = nullptr;           // stops the message loop
};

PageState& Page();
void EndPage(PageEnd reason, int exitCode);
bool PageEnding();   // ended, or past the time limit (which ends it)
