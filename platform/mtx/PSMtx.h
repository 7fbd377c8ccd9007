#pragma once
// Matrix operations of the paired-single library.
#include "platform/mtx/MtxTypes.h"

// The rotation of quaternion q as a column-vector matrix with no translation. q need not be
// unit length; a zero quaternion gives the identity.
void PSMTXQuat(Mtx m, const Quaternion* q);
