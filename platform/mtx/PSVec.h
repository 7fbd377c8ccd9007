#pragma once
// Vector operations of the paired-single library. The output comes last and may be an input.
#include "platform/mtx/MtxTypes.h"

void PSVECAdd(const Vec* a, const Vec* b, Vec* a_plus_b);
void PSVECSubtract(const Vec* a, const Vec* b, Vec* a_minus_b);
void PSVECScale(const Vec* src, Vec* dst, f32 scale);
// A zero vector stays zero.
void PSVECNormalize(const Vec* src, Vec* unit);
f32 PSVECMag(const Vec* v);
f32 PSVECDotProduct(const Vec* a, const Vec* b);
void PSVECCrossProduct(const Vec* a, const Vec* b, Vec* a_cross_b);
