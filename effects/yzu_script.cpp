// The script effects started by number: blood and sweat bundles on the running fighter, fighter
// 1's blast, fighter 14's glowing hands, fighter 0's spear, fighter 19's ice magic, ball and
// escape, and the cracks in arena 6's icy floor.
#include "effects/yzu_moves.h"

#include "effects/blood_drops.h"
#include "effects/yzu_ice.h"
#include "finishing/projectile3d.h"
#include "finishing/spear.h"
#include "frontend/journey_mode.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/texture_anim.h"
#include "rig/bone_hierarchy.h"
#include "rig/plyr.h"
#include "stage/bgnd.h"

namespace {

// Turns a script's effect number into a running effect. pelm_function checks the number and calls
// the matching entry of pelm_func_tbl; the entries take no arguments and work on the globals
// plyr_obj and plyr_pdata, the spear also on his_obj, so these must describe the intended fighter
// before the call. Most of the work is handed to shared starters, with the kind, bone and timing
// fixed here. Entries that need an object or another fighter's tables return quietly when those
// are absent.
constexpr s32 kHead = 16, kChest = 9, kSweatBone = 13;

void burst(s32 kind, s32 bone) {
    start_sweatblood_pfx_explode(kind, bone, plyr_pdata, -0.5f);
}
void trail(s32 kind, s32 bone) {
    start_sweatblood_pfx_trail_ext(kind, plyr_obj, bone, plyr_pdata, -1.0f, 0.2f, 0.3f);
}
void glop(s32 bone) {
    start_blood_pfx_glop(YZU_BLOOD_GLOP, nullptr, nullptr, bone, nullptr, plyr_pdata);
}
// Called once per script entry and not per effect: fx4script_blood_all starts four effects but
// counts one event. The clump and the sweat entries do not count.
void count_blood() {
    increment_trial_state_value(TRIAL_EVENT_BLOOD, 1);
}

void fx4script_blood_all() {
    count_blood();
    trail(YZU_BLOOD_TRAIL, kHead);
    burst(YZU_BLOOD_EXPLODE, kHead);
    burst(YZU_BLOOD_EXPLODE2, kHead);
    glop(kHead);
}

void fx4script_blood_burst() {
    count_blood();
    burst(YZU_BLOOD_EXPLODE, kHead);
    burst(YZU_BLOOD_EXPLODE2, kHead);
}

void fx4script_blood_drip() {
    count_blood();
    trail(YZU_BLOOD_DRIPPING, kHead);
}

// Held about the first pair of hand bones, in the fighter's own blood kind 3.
void fx4script_blood_clump() {
    // The sphere table supplies the clump's vectors, so without it there is nothing to place the
    // particles by.
    if (!plyr_obj || !plyr_blood_clump_sphere) return;
    const pfx_template& row = pfx_yzu_table[YZU_BLOOD_HANDS_CLUMP];
    pfx* e = nullptr;
    // The effect is created from loose values and not from the template, which is why texture,
    // colour, size and sort bias are set by hand below. Its capacity is twice the row's.
    if (!pfx_create_raw_userdata(0, 0, 2 * row.capacity, row.render_mask, row.prop_mask, nullptr,
                                 PID_YZU_CLUMP, p_qxpfx_blood_clump_run, &e) ||
        !e)
        return;
    yzu_set_row_texture(e, row, plyr_pdata);
    pfx_instance* inst = &e->instance;
    // One colour and one size serve the whole instance; these flags go with the rgba and
    // global_size written next.
    inst->iflags |= PFXI_INSTANCE_COLOR | PFXI_GLOBAL_SIZE;
    pfx_native_set_rgba(&inst->rgba, row.red, row.green, row.blue, row.alpha);
    inst->global_size = row.global_size;
    e->sort_bias = -256.0f;
    e->user[YZU_CLUMP_MODE].i = 0;
    e->user[YZU_VECTORS].p = plyr_blood_clump_sphere;
    // The fighter is stored as an item and not as a bare pointer, so that the running routine can
    // find out when he is gone.
    pfx_user_item_set(e, YZU_OBJ, &plyr_obj->header);
}

void fx4script_sweat_all() {
    trail(YZU_SWEAT_TRAIL, kSweatBone);
    burst(YZU_SWEAT_EXPLODE, kSweatBone);
    burst(YZU_SWEAT_EXPLODE2, kSweatBone);
}

// The blast trail and the glows need fighter 1's and fighter 14's tables.
void fx4script_pchr_hexmor_blast_trail() {
    if (!table_attack_hexmorblast_trail_size.data || !table_attack_hexmorblast_trail_alpha.data) return;
    // Births stop once time_lived reaches 35, and mode 0 leaves each particle where it was born,
    // which draws the trail behind bone 26.
    start_qxpfx_plyr_size_alpha(plyr_obj, 30, 26, 35, 0);
}

void fx4script_pchr_hexmor_ground_punch() {
    const RwV3d one = {1.0f, 1.0f, 1.0f};
    // The follow-up flag of 1 selects the larger ring, which grows to 6.0 and releases a smaller
    // one.
    start_hexmorblast(plyr_obj, &one, 1, 1.0f);
}

// The glows last as long as the fighter: a hand that still glows keeps its glow, so that the
// move again does not pile another on it.
void fx4script_pchr_fz_glow_hands() {
    if (!plyr_pdata || !table_attack_fz_glow_size.data || !table_attack_fz_glow_alpha.data) return;
    const s32 bones[2] = {26, 27};
    for (s32 h = 0; h < 2; ++h) {
        if (qxitem_get(&plyr_pdata->blood.hand_fx[h])) continue;
        // An emission time of -1 never ends the births, and mode 1 moves the live particles with
        // the hand. The handle is stored only on success, so a failed start is tried again at the
        // next call.
        if (pfx* e = start_qxpfx_plyr_size_alpha(plyr_obj, 31, bones[h], -1, 1))
            qxitem_set(&plyr_pdata->blood.hand_fx[h], &e->header);
    }
}

void fx4script_pchr_vezhrak_spear() {
    if (!plyr_obj || !his_obj || !plyr_pdata) return;
    RwV3d v;
    // The opponent is needed for the direction: a unit vector in the floor plane between the two
    // fighters, then cut to a length of 0.15.
    xz_unit_vector(&v, &plyr_obj->pos, &his_obj->pos);
    v = {v.x * 0.15f, v.y * 0.15f, v.z * 0.15f};
    fire_vz_spear(plyr_pdata, &v, 9, 0);
}

void fx4script_pchr_vezhrak_blood_chest() {
    count_blood();
    burst(YZU_BLOOD_EXPLODE, kChest);
    burst(YZU_BLOOD_EXPLODE2, kChest);
    trail(YZU_BLOOD_DRIPPING, kChest);
    glop(kChest);
}

// The ice magic gathers on the leading hand: bone 25 on a mirrored fighter.
void fx4script_pchr_volkrash_attract() {
    if (!plyr_obj) return;
    start_qxpfx_attract_to_plyr(YZU_ATTRACT_ICE_MAGIC,
                                (plyr_obj->state_flags & QXOBJ_MIRRORED) ? 25 : 24);
}

void fx4script_pchr_volkrash_iceball() {
    start_3d_projectile_iceball();
}

void fx4script_pchr_volkrash_ice_escape() {
    if (!plyr_obj) return;
    // Both effects are started on each of bones 10 and 11, the same pair that the small ice cracks
    // use.
    start_qxpfx_iceslide(plyr_obj, 46, 11);
    start_qxpfx_iceslide(plyr_obj, 46, 10);
    start_qxpfx_3dp_efx(plyr_obj, 47, 10, nullptr);
    start_qxpfx_3dp_efx(plyr_obj, 47, 11, nullptr);
}

void ice_crack(s32 row_index, s32 bone) {
    if (current_bgnd != ICE_ARENA || !plyr_obj) return;
    const pfx_template& row = pfx_yzu_table[row_index];
    // The fighter's own position is the fallback when he has no bones or too few. Only the upper
    // limit of the bone is tested, so callers must pass 0 or more.
    RwV3d at = plyr_obj->pos;
    if (plyr_obj->bones && bone < plyr_obj->num_bones) get_bone_world_pos(plyr_obj, bone, &at);
    // The bone's height is dropped: the crack lies just above height 0, wherever the foot is at
    // that moment.
    at.y = 0.001f;
    const u8 colour[4] = {static_cast<u8>(row.red), static_cast<u8>(row.green),
                          static_cast<u8>(row.blue), static_cast<u8>(row.alpha)};
    spawn_bld_splat(row.texture_art, nullptr, &at, colour, 32 + randu0(160),
                    yzu_splat_start_size(row), yzu_splat_target_size(row), 0.15f);
}

void fx4script_bgnd_icecrack_small_left() {
    ice_crack(YZU_ICE_CRACK_SMALL, 10);
}
void fx4script_bgnd_icecrack_small_right() {
    ice_crack(YZU_ICE_CRACK_SMALL, 11);
}
void fx4script_bgnd_icecrack_large() {
    ice_crack(YZU_ICE_CRACK_LARGE, 3);
}

} // namespace

// The position in this list is the number that scripts use, so entries must not be reordered: 0 is
// all the blood, 7 the glowing hands, 15 the large crack. A list shorter than PELM_FUNCTIONS would
// leave null entries, which pelm_function would call, since it tests only the range.
const pelm_fn pelm_func_tbl[PELM_FUNCTIONS] = {
    fx4script_blood_all,
    fx4script_blood_burst,
    fx4script_blood_drip,
    fx4script_blood_clump,
    fx4script_sweat_all,
    fx4script_pchr_hexmor_blast_trail,
    fx4script_pchr_hexmor_ground_punch,
    fx4script_pchr_fz_glow_hands,
    fx4script_pchr_vezhrak_spear,
    fx4script_pchr_vezhrak_blood_chest,
    fx4script_pchr_volkrash_attract,
    fx4script_pchr_volkrash_iceball,
    fx4script_pchr_volkrash_ice_escape,
    fx4script_bgnd_icecrack_small_left,
    fx4script_bgnd_icecrack_small_right,
    fx4script_bgnd_icecrack_large,
};

void pelm_function(s32 n) {
    if (n >= 0 && n < PELM_FUNCTIONS) pelm_func_tbl[n]();
}

void qxpfx_spawnupdate_yzu_bug_hunt(pfx_instance* inst) {
    inst->name = "PFX_YZU_BUG_HUNT";
}
