#pragma once
// Quaternion operations of the paired-single library. The output comes last and may be an input.
#include "platform/mtx/MtxTypes.h"

// Hamilton product p * q.
void PSQUATMultiply(const Quaternion* p, const Quaternion* q, Quaternion* pq);
// A zero quaternion stays zero.
void PSQUATNormalize(const Quaternion* src, Quaternion* unit);
