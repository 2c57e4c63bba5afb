#pragma once
// The 51-step volume scale (step index 0 = off to 50 = loudest, device level code, attenuation
// in dB) and the decoder of decimal-scaled readings of monitored units. Kept apart from the
// console's other helpers: the remote client carries the same conversions.
#include "platform/base/types.h"

// A value outside a table gives the middle step (index 25, code 30, 15 dB).
int LevelCodeToIndex(int code);
int IndexToLevelCode(int index);
float IndexToAttenuation(int index);

// mantissa x 0.1^places, the power built by repeated multiplication.
double DecodeScaledValue(BYTE places, WORD mantissa);
