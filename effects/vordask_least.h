#pragma once
// The effect switch before the effect library exists, plainly minimal: effect n shows nothing,
// but the ones that throw a built projectile (5 the blood ball, 10 fighter 10's bolt, 13 fighter
// 12's skull, 14 fighter 3's hat, 30 fighter 22's fire ball) throw it.
#include "platform/os/OSTypes.h"

void vordask_function(s32 n);
