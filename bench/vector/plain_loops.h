// Each vector operator's operation as the plain loop one would write without SIMD, compiled
// at -O2 (see CMakeLists.txt): the yardstick for the vector kernels.
#pragma once

#include <string>

using PlainLoop = void (*)(const float *a, const float *b, float *out, long n);

// The loop of a member by class name ("qadd~"); one-operand loops ignore b. Null if unknown.
PlainLoop plain_loop(const std::string &member);
