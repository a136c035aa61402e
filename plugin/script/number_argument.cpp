#include "script/number_argument.h"

#include <cmath>

int32_t DoubleToInt32(double value) {
    // 2^63 is exact as a double; anything not strictly inside (-2^63, 2^63) would overflow
    // the 64-bit conversion, which is undefined. -2^63 itself converts exactly, but its low
    // 32 bits are 0 anyway.
    const double limit = 9223372036854775808.0;
    if (!std::isfinite(value) || value >= limit || value <= -limit) return 0;
    const int64_t whole = static_cast<int64_t>(value);   // truncates toward zero
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
}

bool ReadNumberArgument(const NPVariant& value, int32_t* number) {
    switch (value.type) {
    case NPVariantType_Int32:
        *number = value.value.intValue;
        return true;
    case NPVariantType_Double:
        *number = DoubleToInt32(value.value.doubleValue);
        return true;
    default:
        return false;
    }
}
