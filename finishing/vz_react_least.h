#pragma once
// The victim's side of fighter 0's finishing move before that move exists, plainly minimal: the
// speared victim stands where he is until another routine is given to his process.
#include "platform/os/OSTypes.h"

f32 vz_galdreth_his_react_1();
