#pragma once
// The finishing moves of fighters 19, 9 and 0: their victim reactions and the state fighter 0's
// reactions share with his routine (weak references, so a screen change leaves nothing dangling).
#include "kernel/qx_struct.h"
#include "platform/os/OSTypes.h"

struct qxpdata_plyr;
struct qz_fleshchunk_pdata;

// Fighter 9's cries: groups A, B and C of four, and fighter 6's seven.
extern const s32 irbeth_galdreth_sound_array[12];
extern const s32 irbeth_galdreth_f6_cries[7];
// Cry k (0 to 3) of the choke for the victim's fighter id (fighter 6: a random one of his seven).
s32 irbeth_galdreth_cry(s32 victim, s32 k);

f32 irbeth_galdreth_his_choke();
f32 irbeth_galdreth_his_choke_loop();
f32 irbeth_galdreth_his_stomp();
f32 irbeth_galdreth_his_twitch();

// The victim's record while the skull flies, else 0.
extern qxpdata_plyr* plyr_pdata_for_skull;
extern qxitem vz_blood_gusher1, vz_blood_gusher2;   // gusher_data
extern qxitem vz_blood_fountain1, vz_blood_fountain2; // qxobj
extern qxitem vz_bld_attach1, vz_bld_attach2;         // the fountains' carries

s32 vz_galdreth_skull_cb(qz_fleshchunk_pdata* pdata);
f32 vz_galdreth_his_react_1();
f32 vz_galdreth_his_react_2();
f32 vz_galdreth_his_react_3();
f32 vz_galdreth_his_react_4();
