/*
 * An empty hook that ignores the number it is given.
 */
#include "effects/truv_least.h"

void truv_function(s32) {}
