// The arithmetic of the variable operation commands. Results are computed in 64 bits (or in
// doubles) and clamped to -2,000,000,000..2,000,000,000, so no value that event data can
// produce overflows, traps (INT_MIN / -1) or converts out of range.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

#include "data/text_utils.h"

namespace varmath {

inline constexpr int64_t kLimit = 2000000000;
inline constexpr int32_t kNarrowLimit = 999999;
// The value of pi the angle, sine and cosine kinds use; results depend on it.
inline constexpr double kPi = 3.1415926535;

// Clamped in double, then truncated toward zero; NaN gives 0.
int32_t ClampTruncate(double value);
// The leading decimal number of a text, as the C library's atoi reads it but saturated
// (data/text_utils.h).
using ::ParseLeadingInt;

// The direction of the vector (a, b) in tenths of a degree, 0..3,599.
int32_t AngleTenths(int32_t a, int32_t b);
// sin and cos of `tenths` tenths of a degree, times 1,000, truncated.
int32_t SineThousandths(double tenths);
int32_t CosineThousandths(double tenths);

// The real-mode forms of IntegerOperator and IntegerAssign (below): the operators 6..15 give
// 0 there.
double RealOperator(int32_t op, int32_t a, int32_t& b);
bool RealAssign(int32_t kind, int32_t c, double r, int32_t a, int32_t b, int32_t& out);

// Inline below: they run on every variable operation and branch.

inline int64_t Abs64(int64_t v) {
  return v < 0 ? -v : v;
}

// A divisor of 0 is taken as 1.
inline int64_t Divisor(int64_t v) {
  return v == 0 ? 1 : v;
}

// Clamped to -2,000,000,000..2,000,000,000.
inline int32_t Clamp(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -kLimit, kLimit));
}

// A 64-bit result kept when it fits in 32 bits, clamped to the limits otherwise (the one
// overflowing quotient, INT_MIN / -1).
inline int32_t FitOrClamp(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min()) {
    return Clamp(value);
  }
  return static_cast<int32_t>(value);
}

// The random operator: a number from min(a, b) to max(a, b), `draw` being the next game
// random number.
inline int32_t RandomBetween(int32_t a, int32_t b, uint32_t draw) {
  // The span of two 32-bit values can be 2^32, which no 32-bit modulus holds.
  const uint64_t span = static_cast<uint64_t>(Abs64(int64_t{a} - int64_t{b})) + 1;
  return static_cast<int32_t>(std::min(a, b) + static_cast<int64_t>(draw % span));
}

// The operators between the two operands (0 +, 1 -, 2 x, 3 /, 4 modulo, 5 AND, 6 random).
// Division and modulo take a `b` of 0 as 1 and change `b` itself, which the angle kind then
// sees. Integer mode: 7..15 give 0. Real mode: 6..15 give 0.
inline int32_t IntegerOperator(int32_t op, int32_t a, int32_t& b, uint32_t randomDraw) {
  switch (op) {
    case 0:
      return Clamp(int64_t{a} + b);
    case 1:
      return Clamp(int64_t{a} - b);
    case 2:
      return Clamp(int64_t{a} * b);
    case 3:
      if (b == 0) b = 1;
      return FitOrClamp(int64_t{a} / b);
    case 4:
      if (b == 0) b = 1;
      return static_cast<int32_t>(int64_t{a} % b);
    case 5:
      return a & b;
    case 6:
      return RandomBetween(a, b, randomDraw);
    default:
      return 0;
  }
}

// The assignment kinds applied to the current value `c` (0 =, 1 +=, 2 -=, 3 x=, 4 /=,
// 5 modulo=, 6 lower bound, 7 upper bound, 8 absolute value, 9 angle of (a, b), 10 sine,
// 11 cosine). False for kinds 12..15, which store nothing.
inline bool IntegerAssign(int32_t kind, int32_t c, int32_t v, int32_t a, int32_t b, int32_t& out) {
  switch (kind) {
    case 0:
      out = v;
      break;
    case 1:
      out = Clamp(int64_t{c} + v);
      break;
    case 2:
      out = Clamp(int64_t{c} - v);
      break;
    case 3:
      out = Clamp(int64_t{c} * v);
      break;
    case 4:
      out = FitOrClamp(int64_t{c} / Divisor(v));
      break;
    case 5:
      out = static_cast<int32_t>(int64_t{c} % Divisor(v));
      break;
    case 6:
      out = std::max(c, v);
      break;
    case 7:
      out = std::min(c, v);
      break;
    case 8:
      out = FitOrClamp(Abs64(v));
      break;
    case 9:
      out = AngleTenths(a, b);
      break;
    case 10:
      out = SineThousandths(v);
      break;
    case 11:
      out = CosineThousandths(v);
      break;
    default:
      return false;
  }
  return true;
}

// The operators of the database operation on a number cell or variable (0 =, 1 +=, 2 -=,
// 3 x=, 4 /=, 5 modulo=, 6 at least (the larger), 7 at most (the smaller)), wrapping in 32
// bits as the plain and the compiled forms both do: a divisor of 0 is taken as 1, INT_MIN / -1
// gives INT_MIN and INT_MIN modulo -1 gives 0. False for operators 8..15, which store nothing.
bool DatabaseOperator(int32_t op, int32_t current, int32_t value, int32_t& out);

// The number comparison of branches and common-event conditions: operator 0 >, 1 >=, 2 ==,
// 3 <=, 4 <, 5 !=, 6 all bits of `right` set in `left`; any other operator is false.
[[gnu::always_inline]] inline bool CompareNumbers(int32_t op, int32_t left, int32_t right) {
  switch (op) {
    case 0:
      return left > right;
    case 1:
      return left >= right;
    case 2:
      return left == right;
    case 3:
      return left <= right;
    case 4:
      return left < right;
    case 5:
      return left != right;
    case 6:
      return (left & right) == right;
    default:
      return false;
  }
}

}  // namespace varmath
