// How many blocks from the program's operator new are live now: the sweep compares it from
// one N to the next, so that memory a failure path forgets to free shows up.
#pragma once

long LiveBlocks();
