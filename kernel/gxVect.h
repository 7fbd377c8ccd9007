#pragma once
// Vector routines over the paired-single library.
#include "platform/kit3d/RtQuat.h"

// The unit vector from a to b; zero when a and b are equal.
void gxVectUVV3ToV3(RwV3d* out, const RwV3d* a, const RwV3d* b);
// The signed angle of v's ground-plane direction from +z, in [-pi, pi]; a zero vector gives pi/2.
f32 gxVectAngleZX(const RwV3d* v);
// The shortest-arc rotation that turns unit vector a onto unit vector b.
void gxVectV3V3ToQuat(RtQuat* out, const RwV3d* a, const RwV3d* b);
