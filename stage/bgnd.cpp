#include "stage/bgnd.h"

s32 current_bgnd = NO_BGND;
qxitem portal_direct_light_obj_item = {};
qxitem portal_char_direct_light_obj_item = {};
void* portal_direct_light_ptr = nullptr;
void* portal_char_direct_light_ptr = nullptr;
