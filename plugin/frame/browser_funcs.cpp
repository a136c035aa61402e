/*
 * Holds the one browser function table that every NPN wrapper calls through.
 */
#include "browser_funcs.h"

NPNetscapeFuncs* BrowserFuncs = nullptr;
