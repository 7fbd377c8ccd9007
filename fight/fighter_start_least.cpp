#include "fight/fighter_start_least.h"

#include "fight/game.h"
#include "fight/pwrbar.h"
#include "kernel/qx_obj.h"
#include "opponent/ai.h"
#include "rig/plyr.h"

// The catalogue's records of the styles' scripts and animation sections.
#define FSTYLE(script, anims) extern const qx_file_info cmo_##script, sec_##anims;
#include "fight/fighter_start_least.def"
#undef FSTYLE

namespace {
struct fstyle_rows {
    fstyle v[NUM_FSTYLES] = {};
    fstyle_rows() {
        s32 i = 0;
#define FSTYLE(script, anims)                                                                      \
    v[i] = {&cmo_##script, &sec_##anims, i};                                                       \
    ++i;
#include "fight/fighter_start_least.def"
#undef FSTYLE
    }
};
const fstyle_rows kRows;
} // namespace

const fstyle fstyle_table[NUM_FSTYLES] = {
#define R(n) kRows.v[n]
    R(0),  R(1),  R(2),  R(3),  R(4),  R(5),  R(6),  R(7),  R(8),  R(9),  R(10), R(11), R(12),
    R(13), R(14), R(15), R(16), R(17), R(18), R(19), R(20), R(21), R(22), R(23), R(24), R(25),
    R(26), R(27), R(28), R(29), R(30), R(31), R(32), R(33), R(34), R(35), R(36), R(37), R(38),
    R(39), R(40), R(41), R(42), R(43), R(44), R(45), R(46), R(47), R(48), R(49), R(50), R(51),
    R(52), R(53), R(54), R(55), R(56), R(57), R(58), R(59), R(60), R(61), R(62), R(63)
#undef R
};

void load_fstyle_signs(s32, s32) {}
void kill_fstyle_signs_for_plyr(s32) {}

f32 p_joy_start() {
    // A takeover request hands the fighter to the computer opponent.
    if (plyr_pdata && plyr_pdata->drone_takeover) {
        plyr_pdata->drone_takeover = 0;
        jump_sleep(drone_start, 0.0f);
        return 0.0f;
    }
    return 1.0f;
}
