#include "fight/vyk_least.h"

void vyk_call(s32) {}
