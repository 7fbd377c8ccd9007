#include "fight/vyk_least.h"

#include "finishing/weapon.h"

void vyk_call(s32 n) {
    switch (n) {
    case 15: plyr_launch_tra_projectile(); break;
    case 19: start_zogmar_acid_spit(); break;
    case 20: start_weskagholan_zap(); break;
    case 22: start_ulvent_zap(); break;
    case 24: irbeth_kiss_collision(); break;
    case 31: start_yrvan_fire_ball(); break;
    default: break;
    }
}
