// Numbers as page script passes them: an NPVariant of type Int32 or Double, read as a signed
// 32-bit integer.
#pragma once

#include <cstdint>

#include "frame/np_interface.h"

// A Double truncated toward zero to a signed 64-bit integer, keeping its low 32 bits
// (3.9 → 3, 2^32 + 3 → 3, 2^31 → -2^31). NaN, infinities and magnitudes of 2^63 or more
// have no 64-bit value and give 0.
int32_t DoubleToInt32(double value);

// True for Int32 and Double variants, with the value in *number; false (number untouched)
// for every other type.
bool ReadNumberArgument(const NPVariant& value, int32_t* number);
