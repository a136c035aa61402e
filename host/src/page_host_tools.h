// The page's tools for driving other processes and reading what they wrote, for page-script
// tests: host.run, host.start, host.readFile, host.env, host.load, and host.reserveMemory and
// host.releaseMemory to make memory run out (see host/README.md).
#pragma once

#include "duktape.h"
#include "event_loop.h"

// Adds the functions to the object at hostIndex; loop is the page's message loop.
void InstallHostTools(duk_context* ctx, duk_idx_t hostIndex, EventLoop* loop);
