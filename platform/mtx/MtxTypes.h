#pragma once
// Records of the paired-single vector, matrix and quaternion library.
#include "platform/os/OSTypes.h"

struct Vec {
    f32 x, y, z;
};

// Unit quaternions in the order x, y, z, w; the identity is (0, 0, 0, 1).
struct Quaternion {
    f32 x, y, z, w;
};

// Column-vector form: a point p maps to m * p, the translation is column 3.
using Mtx = f32[3][4];
