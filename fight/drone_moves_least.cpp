#include "fight/drone_moves_least.h"

void vyk_call(s32) {}
void truv_function(s32) {}
