// The arithmetic of the variable operation commands. Results are computed in 64 bits (or in
// doubles) and clamped to -2,000,000,000..2,000,000,000, so no value that event data can
// produce overflows, traps (INT_MIN / -1) or converts out of range.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/text_utils.h"

namespace varmath {

inline constexpr int64_t kLimit = 2000000000;
inline constexpr int32_t kNarrowLimit = 999999;
// The value of pi the angle, sine and cosine kinds use; results depend on it.
inline constexpr double kPi = 3.1415926535;

// Clamped to -2,000,000,000..2,000,000,000.
int32_t Clamp(int64_t value);
// A 64-bit result kept when it fits in 32 bits, clamped to the limits otherwise (the one
// overflowing quotient, INT_MIN / -1).
int32_t FitOrClamp(int64_t value);
// Clamped in double, then truncated toward zero; NaN gives 0.
int32_t ClampTruncate(double value);
// The leading decimal number of a text, as the C library's atoi reads it but saturated
// (data/text_utils.h).
using ::ParseLeadingInt;

// The random operator: a number from min(a, b) to max(a, b), `draw` being the next game
// random number.
int32_t RandomBetween(int32_t a, int32_t b, uint32_t draw);
// The direction of the vector (a, b) in tenths of a degree, 0..3,599.
int32_t AngleTenths(int32_t a, int32_t b);
// sin and cos of `tenths` tenths of a degree, times 1,000, truncated.
int32_t SineThousandths(double tenths);
int32_t CosineThousandths(double tenths);

// The operators between the two operands (0 +, 1 -, 2 x, 3 /, 4 modulo, 5 AND, 6 random).
// Division and modulo take a `b` of 0 as 1 and change `b` itself, which the angle kind then
// sees. Integer mode: 7..15 give 0. Real mode: 6..15 give 0.
int32_t IntegerOperator(int32_t op, int32_t a, int32_t& b, uint32_t randomDraw);
double RealOperator(int32_t op, int32_t a, int32_t& b);

// The assignment kinds applied to the current value `c` (0 =, 1 +=, 2 -=, 3 x=, 4 /=,
// 5 modulo=, 6 lower bound, 7 upper bound, 8 absolute value, 9 angle of (a, b), 10 sine,
// 11 cosine). False for kinds 12..15, which store nothing.
bool IntegerAssign(int32_t kind, int32_t c, int32_t v, int32_t a, int32_t b, int32_t& out);
bool RealAssign(int32_t kind, int32_t c, double r, int32_t a, int32_t b, int32_t& out);

// The operators of the database operation on a number cell or variable (0 =, 1 +=, 2 -=,
// 3 x=, 4 /=, 5 modulo=, 6 at least (the larger), 7 at most (the smaller)), wrapping in 32
// bits as the plain and the compiled forms both do: a divisor of 0 is taken as 1, INT_MIN / -1
// gives INT_MIN and INT_MIN modulo -1 gives 0. False for operators 8..15, which store nothing.
bool DatabaseOperator(int32_t op, int32_t current, int32_t value, int32_t& out);

// The number comparison of branches and common-event conditions: operator 0 >, 1 >=, 2 ==,
// 3 <=, 4 <, 5 !=, 6 all bits of `right` set in `left`; any other operator is false.
bool CompareNumbers(int32_t op, int32_t left, int32_t right);

}  // namespace varmath
