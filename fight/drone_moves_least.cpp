#include "fight/drone_moves_least.h"

void truv_function(s32) {}
