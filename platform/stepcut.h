// The cut behind every position text that shows a value to a fixed last
// digit without rounding it: the database exports and the export modules
// both count their digits with it.
#pragma once
#include <cmath>
#include <cstdint>

#include "platform/numbers.h"

// How far below a step a value may lie and still count as that step, in
// steps. A decimal position is held in binary a hair below itself (51.3 as
// 51.29999999999999716, 0.000125 degree from 675 units of 1/5,400,000 a
// little under 0.000125) and would lose its last step when cut. The error
// of the multiplication is about 1e-10 steps for 180 degrees in
// ten-millionths, far below this; any position anyone means lies far above.
inline constexpr long double StepCutTolerance = 1e-6L;

// |Value| in whole steps of 1/StepsPerUnit, cut toward zero; a value within
// StepCutTolerance below a step counts as the step.
inline int64_t CutToSteps(long double Value, int64_t StepsPerUnit)
{
    return Trunc(std::fabs(Value) * static_cast<long double>(StepsPerUnit) + StepCutTolerance);
}
