#pragma once
// The finishing moves of fighters 13, 4 and 3: their victim reactions and fighter 3's hat
// placements, the rows his routine steps through.
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;

f32 wg_galdreth_his_react_1();

// Fighter 13's leap ends when the fighters' squared distance stops falling or reaches 1.25.
inline constexpr f32 GV_APPROACH_END = 1.25f;
inline bool gv_approach_over(f32 last, f32 now) {
    return now >= last || now <= GV_APPROACH_END;
}
f32 zp_galdreth_his_react_1();
f32 zp_galdreth_his_react_2();

// Weapon ids the hat is given back with, by costume.
inline constexpr u32 ZP_HAT_COSTUME1 = 0x1F26;
inline constexpr u32 ZP_HAT_COSTUME2 = 0x1F27;

// One hat placement: at the frame, for a costume (0 either, 1 or 2), on a bone of the attacker
// or of the victim, turned by Z-Y-X angles (x is the mirrored value when the x flag says so).
struct zp_hat_placement {
    const char* name;
    f32 frame;
    s32 costume;
    bool on_victim;
    s32 bone;
    RwV3d angles;
    RwV3d angles_mirrored;
    f32 rate;
    RwV3d offset;
};
inline constexpr s32 ZP_HAT_PLACEMENTS = 6;
extern const zp_hat_placement zp_hat_placements[ZP_HAT_PLACEMENTS];

// Places the attacker's hat by the row on the carrier; false (the hat left where it is) when its
// bones table or the matcher cannot be made.
bool zp_place_hat(qxobj* hat, qxobj* carrier, const zp_hat_placement& p, bool mirrored);
