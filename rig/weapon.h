#pragma once
// Weapons and carried items: game objects loaded from the weapon table, kept in slots of the
// fighter record and carried on a fighter bone by a bone matcher; their floor reflections, the
// ribbon trails a swung blade leaves, the hit flash, and impalement, which moves a fighter's
// weapons into the opponent's body until they are given back.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;

inline constexpr u32 NUM_WEAPONS = 43;
inline constexpr u32 WEAPON_ID_FIRST = 0x1F00;
inline constexpr u32 OID_WEAPON_REFLECTION = 0x6011;
inline constexpr u32 OID_WEAPON_TRAIL = 0x5004;
inline constexpr s32 NUM_TRAIL_BONES = 26;

// A trail anchor: trail bone `trail_bone` follows weapon bone `weapon_bone` at `offset` (in
// that bone's space); rigid anchors sit on the blade, the others lead a delayed chain.
struct weapon_trail_anchor {
    u32 trail_bone;
    u32 weapon_bone;
    u32 rigid;
    RwV3d offset;
};

struct weapon_row {
    u32 model;           // art id; 0: no weapon uses the row
    const s32* bones;    // the weapon's tag list
    u32 attach_bone;     // the fighter bone carrying it
    RwV3d wrist_offset;  // in the fighter bone's space
    RwV3d handle_offset; // in the weapon root bone's space
    RwV3d angles;        // of the weapon's root bone, radians
    u32 trail_model;     // art id; 0: no trail
    const s32* trail_bones;
    s32 num_anchors;
    const weapon_trail_anchor* anchors;
    const u32* tails; // 0-terminated: the far ends of the delayed chains
    u32 reflection_model;
    void (*init)(qxobj* obj);
    f32 collision[4]; // radius, then the centre of one more sphere in the weapon's space
    u32 spark;        // texture art ids; spark 0 none
    u32 flash;
    f32 flash_reach;
    f32 flash_height;
};

extern const weapon_row weapon_tbl[NUM_WEAPONS];
extern const s32 weapon_bones[];
extern const s32 trail_bones[];
extern const u32 trail_tails[];
extern const u32 trail2_tails[];

// The row of a weapon id, or 0 outside 0x1F00..0x1F2A.
const weapon_row* weapon_row_of(u32 weapon_id);

// A half of an impale row: bone <= 0 means the half does nothing.
struct impale_half {
    s32 bone;
    RwV3d offset;
    RwV3d handle_offset;
    RwV3d angles;
    RwV3d gusher_direction;
};
struct impale_row {
    impale_half half[2];
};
inline constexpr u32 NUM_IMPALE_KINDS = 9;
extern const impale_row impale_tbl[NUM_IMPALE_KINDS];

// The trail objects (owning nodes) the cloth process advances.
extern qxlist weapon_trail_qxobj_list;

// Loading.
qxobj* load_weapon(qxobj* fighter, u32 weapon_id);
qxobj* load_weapon_reflection(qxobj* fighter, u32 weapon_id);
void start_weapon_trail(qxobj* weapon, s32 slot);
// Steps of start_weapon_trail after loading: makes `trail` the trail of `weapon` by the
// weapon's row. 1, or 0 when the row has no trail (the trail is then left alone).
s32 attach_weapon_trail(qxobj* weapon, qxobj* trail);
void init_weapon_trails();
void init_pulseblade(qxobj* obj);
void init_nunchaku(qxobj* obj);

// Attaching and detaching.
s32 plyr_obj_item_grab(qxpdata_plyr* pdata, qxitem* item, qxitem* matcher_slot, qxobj* obj,
                       u32 bone, const RwV3d* wrist_offset, const RwV3d* handle_offset,
                       const RwV3d* angles, s32 held);
qxobj* plyr_obj_item_release(qxpdata_plyr* pdata, qxitem* item, qxitem* matcher_slot);
s32 plyr_weapon_grab(qxpdata_plyr* pdata, qxobj* obj);
s32 plyr_weapon2_grab(qxpdata_plyr* pdata, qxobj* obj);
s32 plyr_aux_weapon_grab(qxpdata_plyr* pdata, qxobj* obj);
qxobj* plyr_weapon_release(qxpdata_plyr* pdata);
qxobj* plyr_weapon2_release(qxpdata_plyr* pdata);
qxobj* plyr_aux_weapon_release(qxpdata_plyr* pdata);
struct bone_matcher;
bone_matcher* find_bone_matcher_for_obj(qxlist* list, const qxobj* obj);

// Showing and state.
void plyr_weapon_show(qxpdata_plyr* pdata);
void plyr_weapon_hide(qxpdata_plyr* pdata);
void plyr_weapon_trail_show(qxpdata_plyr* pdata);
void plyr_weapon_trail_hide(qxpdata_plyr* pdata);
s32 plyr_check_has_weapon(const qxpdata_plyr* pdata);
void plyr_match_weapon_flip_to_obj_flip(qxpdata_plyr* pdata);

// Queries.
void get_weapon_collision_def(u32 weapon_id, f32 out[4]);
// The spark (which 0) or flash texture of the fighter's weapon 1 in the fighter table; 0 when
// that id is no weapon.
u32 weapon_fetch_plyrs_wpn_id(const qxpdata_plyr* pdata, s32 which);
// Where a weapon hit flashes, relative to the fighter; (0, 0, 0) when the fighter table gives
// the fighter no weapon.
void weapon_fetch_flash_point(const qxpdata_plyr* pdata, RwV3d* out);

// Impalement and recovery.
void player_impale(u32 kind);
void unimpale_victim(qxpdata_plyr* victim);
void reload_fan(qxpdata_plyr* pdata);

// Per tick.
void qxobj_update_weapon_trail(qxobj* trail);
// Every trail on weapon_trail_qxobj_list, dead ones dropping out.
void update_weapon_trails();
