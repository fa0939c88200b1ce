/*
 * Arithmetic for the variable commands: clamped integer and real-mode operators and assignments,
 * angles and trigonometry in tenths of a degree, and database operators that wrap in 32 bits
 * instead of clamping. RealOperator yields a double that RealAssign folds into the current value,
 * mostly through ClampTruncate.
 */
#include "interpreter/variable_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace varmath {

// The range tests run in double before any cast, so no conversion goes out of range: 2.5e9 gives
// 2,000,000,000 and -3.7 gives -3.
int32_t ClampTruncate(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(kLimit)) return static_cast<int32_t>(kLimit);
  if (value <= -static_cast<double>(kLimit)) return static_cast<int32_t>(-kLimit);
  return static_cast<int32_t>(std::trunc(value));
}

bool DatabaseOperator(int32_t op, int32_t current, int32_t value, int32_t& out) {
  // Unsigned copies make +, - and x wrap modulo 2^32: current 2,147,483,647 plus 1 gives
  // -2,147,483,648.
  const uint32_t c = static_cast<uint32_t>(current);
  const uint32_t v = static_cast<uint32_t>(value);
  const int32_t divisor = value == 0 ? 1 : value;
  switch (op) {
    case 0:
      out = value;
      return true;
    case 1:
      out = static_cast<int32_t>(c + v);
      return true;
    case 2:
      out = static_cast<int32_t>(c - v);
      return true;
    case 3:
      out = static_cast<int32_t>(c * v);
      return true;
    case 4:
      // A divisor of -1 becomes unsigned negation, so INT_MIN / -1 gives INT_MIN without trapping.
      out = divisor == -1 ? static_cast<int32_t>(0u - c) : current / divisor;
      return true;
    case 5:
      out = divisor == -1 ? 0 : current % divisor;
      return true;
    case 6:
      out = std::max(current, value);
      return true;
    case 7:
      out = std::min(current, value);
      return true;
    default:
      return false;
  }
}

int32_t AngleTenths(int32_t a, int32_t b) {
  // Dividing by -kPi turns the angle clockwise. For (0, 1), turned is about -900, and (3600 + 900)
  // % 3600 gives 900; (1, 0) gives 0 and (-1, 0) gives 1800.
  const double turned = std::atan2(static_cast<double>(b), static_cast<double>(a)) / -kPi * 1800.0;
  return static_cast<int32_t>((3600 - static_cast<int64_t>(std::trunc(turned))) % 3600);
}

int32_t SineThousandths(double tenths) {
  // kPi is slightly below pi, so 300 tenths gives about 499.99999998, which truncates to 499.
  return ClampTruncate(std::sin(tenths * kPi / 1800.0) * 1000.0);
}

int32_t CosineThousandths(double tenths) {
  return ClampTruncate(std::cos(tenths * kPi / 1800.0) * 1000.0);
}

double RealOperator(int32_t op, int32_t a, int32_t& b) {
  switch (op) {
    case 0:
      return static_cast<double>(a) + b;
    case 1:
      return static_cast<double>(a) - b;
    case 2: {
      const int64_t product = int64_t{a} * b;
      if (product >= kLimit) return static_cast<double>(kLimit);
      if (product <= -kLimit) return -static_cast<double>(kLimit);
      return static_cast<double>(a) * b;
    }
    case 3:
      // b is written back as 1, so the caller sees the divisor that was actually used.
      if (b == 0) b = 1;
      return static_cast<double>(a) / b;
    case 4:
      if (b == 0) b = 1;
      return static_cast<double>(int64_t{a} % b);
    case 5:
      return static_cast<double>(a & b);
    default:
      return 0.0;
  }
}

bool RealAssign(int32_t kind, int32_t c, double r, int32_t a, int32_t b, int32_t& out) {
  switch (kind) {
    case 0:
      out = ClampTruncate(r);
      break;
    case 1:
      out = ClampTruncate(c + r);
      break;
    case 2:
      out = ClampTruncate(c - r);
      break;
    case 3: {
      const double whole = std::trunc(r);
      // R is bounded by the operators (at most 2^32 in magnitude), so its whole part and the
      // product with C fit in 64 bits once clamped.
      const int64_t product = int64_t{c} * static_cast<int64_t>(std::clamp(whole, -4.0e9, 4.0e9));
      // Only the whole part decides clamping. For example, c = 3 and r = 2.5 give whole 2 and
      // product 6, which is inside the limits, so c * r = 7.5 truncates to 7.
      if (product >= kLimit) {
        out = static_cast<int32_t>(kLimit);
      } else if (product <= -kLimit) {
        out = static_cast<int32_t>(-kLimit);
      } else {
        out = ClampTruncate(c * r);
      }
      break;
    }
    case 4:
      out = ClampTruncate(c / (r == 0.0 ? 1.0 : r));
      break;
    case 5: {
      // The truncated r is the divisor, with 0 taken as 1; the remainder is smaller in magnitude
      // than c, so it fits in 32 bits.
      const int64_t whole = static_cast<int64_t>(std::clamp(std::trunc(r), -4.0e9, 4.0e9));
      out = static_cast<int32_t>(int64_t{c} % Divisor(whole));
      break;
    }
    case 6:
      out = ClampTruncate(r > c ? r : c);
      break;
    case 7:
      out = ClampTruncate(r < c ? r : c);
      break;
    case 8:
      out = ClampTruncate(std::fabs(r));
      break;
    case 9:
      out = AngleTenths(a, b);
      break;
    case 10:
      out = SineThousandths(r);
      break;
    case 11:
      out = CosineThousandths(r);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace varmath
