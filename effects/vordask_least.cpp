#include "effects/vordask_least.h"

void vordask_function(s32) {}
