#include "effects/vordask_least.h"

#include "finishing/weapon.h"

void vordask_function(s32 n) {
    switch (n) {
    case 5: start_vamp_f_blood_ball(); break;
    case 10: start_okthar_zap(); break;
    case 30: start_torch_fire_ball(); break;
    default: break;
    }
}
