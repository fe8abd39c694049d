#pragma once
// The MaxiCode code sets: the five character sets A to E a message is
// written in, each giving a byte its 6-bit value in that set. Only bytes are
// looked up here; the values that stand for no byte (ECI, the numeric shift,
// the pads, the shifts and latches) are written by the encoder itself.
#include "platform/core/Types.h"

enum class TppMaxiCodeSet { A, B, C, D, E };
inline constexpr Integer kMaxiCodeSetCount = 5;

// The value of aByte in aSet (0..63), or -1 when the set does not hold it.
Integer ppMaxiCodeSetValue(TppMaxiCodeSet aSet, Byte aByte);
