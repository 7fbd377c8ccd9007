#pragma once
// The costumes' cloth set-ups: which cloth bones of the model simulate, with which tuning, and
// the colliders, springs, floors, extra collision points and aim links they get. Each set-up
// works on the active fighter's object (plyr_obj) once its cloth array exists.
#include "rig/cloth.h"

// The set-up operations, on plyr_obj. A cloth bone, collider or material that does not exist
// makes its operation do nothing.
void cloth_material_depth(u32 material, f32 depth_offset);
void cloth_own_floor(u32 tag, f32 height);
// Appends cloth bone tag to the collider's members while it has fewer than 12.
void cloth_coll_add_member(cloth_coll* coll, u32 tag);
void cloth_coll_plane_add_member(cloth_coll_plane* coll, u32 tag);
void cloth_extra_point(u32 tag, f32 x, f32 y, f32 z);
// a points at b; a's rest direction becomes the direction from a to b in the current pose.
void cloth_aim(u32 tag_a, u32 tag_b);

using cloth_setup_fn = void (*)();

struct cloth_setup_info {
    const char* name;
    cloth_setup_fn setup;
    const cloth_bone_row* table;
    s32 rows;
};
inline constexpr u32 NUM_CLOTH_SETUPS = 34;
extern const cloth_setup_info cloth_setups[NUM_CLOTH_SETUPS];

extern const cloth_bone_row vz_cloth_bones[3];
extern const cloth_bone_row ulvent_cloth_bones[8];

void start_vezhrak_bones();
void start_alt_hexmor_bones();
void start_yrvankazdel_bones();
void start_alt_yrvankazdel_bones();
void start_alt_zehnupavro_bones();
void start_zehnupavro_bones();
void start_weskagholan_bones();
void start_alt_weskagholan_bones();
void start_blind_bones();
void start_alt_blind_bones();
void start_pelskor_bones();
void start_alt_pelskor_bones();
void start_uzgrath_bones();
void start_irbeth_bones();
void start_alt_irbeth_bones();
void start_okthor_bones();
void start_alt_okthor_bones();
void start_volkrashette_bones();
void start_alt_volkrashette_bones();
void start_duskelvehra_bones();
void start_gozram_bones();
void start_ulvent_bones();
void start_seluvra_bones();
void start_zogmar_bones();
void start_alt_zogmar_bones();
void start_vamp_f_bones();
void start_alt_vamp_f_bones();
void start_keshult_bones();
void start_alt_keshult_bones();
void start_volkrash_bones();
void start_fatman_bones();
void start_alt_fatman_bones();
void start_vrego_bones();
void start_alt_vrego_bones();
