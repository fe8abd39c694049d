#pragma once
// Basic value types shared by every layer. They keep the widths and
// encodings that stored layouts and the arithmetic rely on.
#include <cfloat>
#include <cstdint>
#include <limits>
#include <string>

using Integer = int32_t;
using Cardinal = uint32_t;
using Int64 = int64_t;
using Word = uint16_t;
using Byte = uint8_t;
using Single = float;
using Double = double;
using Extended = long double;   // x87 80-bit: 64-bit mantissa
using TDateTime = double;        // days since 1899-12-30, time as the fraction
using TColor = int32_t;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the 80-bit format with a 64-bit mantissa");
static_assert(sizeof(Single) == 4 && sizeof(Double) == 8, "IEEE single and double expected");

// Fixed-point currency: a 64-bit integer scaled by 10000 (four decimals).
struct Currency {
  Int64 Value = 0;  // the scaled value
  static constexpr Int64 Scale = 10000;
  static Currency FromScaled(Int64 v) { Currency c; c.Value = v; return c; }
  // Converts with rounding to the nearest 1/10000, ties to even; raises
  // EOverflow when the value does not fit.
  static Currency FromExtended(Extended v);
  Extended ToExtended() const { return static_cast<Extended>(Value) / Scale; }
  friend bool operator==(Currency a, Currency b) { return a.Value == b.Value; }
  friend auto operator<=>(Currency a, Currency b) { return a.Value <=> b.Value; }
};
