// Float-to-integer conversion of window-pixel positions, defined for every
// value. A plain cast of NaN or of a value beyond the target's range is
// undefined behaviour, and a runaway speed can make a position infinite or NaN.
#include <cstdint>

#include "overlay/overlay.h"

namespace {

constexpr double Int32Below = -2147483649.0; // truncates below INT32_MIN
constexpr double Int32Above = 2147483648.0;  // truncates above INT32_MAX

} // namespace

int32_t TruncateToInt32(double value, int32_t ifNaN) {
    if (value != value) return ifNaN;
    if (value <= Int32Below) return INT32_MIN;
    if (value >= Int32Above) return INT32_MAX;
    return int32_t(value);
}
