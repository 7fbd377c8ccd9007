#include "fight/reactions_least.h"

void retract_pullhook(s32, f32) {}
void vezhrak_lose_spear() {}
void vrego_kill_eye_laser() {}
void pelskor_retract_arm_blade() {}
void plyr_normal_size() {}
