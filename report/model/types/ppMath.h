#pragma once
// Small arithmetic helpers of the report outline.
#include "platform/core/Types.h"

class TppMath {
 public:
  // The larger of two integers.
  static Integer Max(Integer a, Integer b) { return a > b ? a : b; }
};
