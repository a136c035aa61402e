// How many handles this process holds, as the system's handle table says. Wine answers
// GetProcessHandleCount with 0, so the table of all handles is read and filtered by process.
#pragma once

// -1 when the system does not tell.
long CountOwnHandles();
