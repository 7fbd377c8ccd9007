#include "effects/fighter_start_least.h"

void plyr_obj_load_bld_data(qxpdata_plyr*, qxobj*, u32) {}
void start_uzgrath_eye_glow() {}
void start_uzgrath_ground_pound_crack() {}
