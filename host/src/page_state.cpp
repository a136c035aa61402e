#include "page_state.h"

#include <windows.h>

#include "exit_codes.h"

PageState& Page() {
    static PageState state;
    return state;
}

void EndPage(PageEnd reason, int exitCode) {
    PageState& page = Page();
    if (page.end != PageEnd::Running) return;
    page.end = reason;
    page.exitCode = exitCode;
    if (page.onEnd) page.onEnd();
}

bool PageEnding() {
    PageState& page = Page();
    if (page.end == PageEnd::Running && GetTickCount64() >= page.deadlineTick)
        EndPage(PageEnd::TimeLimit, exit_code::kTimeLimit);
    return page.end != PageEnd::Running;
}

// Duktape's execution-timeout hook (see host/CMakeLists.txt): called every few thousand
// bytecode instructions; while it answers true, Duktape throws a RangeError out of every
// frame, so neither a loop nor a try/catch keeps an ended page running.
extern "C" int zezo_host_exec_timeout_check(void*) { return PageEnding() ? 1 : 0; }
