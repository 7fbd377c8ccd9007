#pragma once
// The fighter table: one constant row per fighter id (0..23; 8 the boss, 22 and 23 the hidden
// fighters) with its two costumes and their same-fighter variants, its sounds, front-end and
// finishing data; the ground tables and the shadow bone maps the rows name. The rows come from
// rig/plyr_table.def, the ground tables from rig/ground_colls.def.
#include "kernel/qx_obj.h"
#include "kernel/qx_proc.h"

struct qx_file_info;
struct qxpdata_plyr;

using plyr_start_hook = void (*)();
using plyr_finishing_routine = void (*)();

// A pair of a bone map: the fighter's bone src drives the copy's bone dst.
struct bone_pair {
    s32 src;
    s32 dst;
};
struct bone_map {
    s32 count;
    const bone_pair* pairs;
};

struct plyr_costume {
    const qx_file_info* model_section;
    u32 model_artid;
    u32 reflection_artid;
    u32 blood_artid;
    const char* face_texture; // 0: no facial damage
    const qx_file_info* anim_section;
    const s32* bone_list;
    const bone_map* shadow_bone_map;
    const ground_row* ground_table;
    f32 reflection_offset;
    plyr_start_hook start_hook;
    void (*destroy_hook)(qxpdata_plyr* record);
};

struct plyr_variant {
    const qx_file_info* model_section;
    u32 model_artid;
    u32 reflection_artid;
    const char* face_texture;
};

// Kinds of an attack override.
inline constexpr u32 OVERRIDE_STYLE_SCRIPT = 0;
inline constexpr u32 OVERRIDE_ROUTINE = 1;
inline constexpr u32 OVERRIDE_OWN_SCRIPT = 2;
inline constexpr u32 OVERRIDE_REACTIONS_SCRIPT = 3;
inline constexpr u32 OVERRIDE_NONE = 4;

struct attack_override {
    u32 kind;
    u32 value;
};

// A bank or sound number the row does not have.
inline constexpr u32 PLYR_NO_SOUND = 0xFFFFFFFFu;
inline constexpr u32 NUM_FIGHTERS = 24;
inline constexpr u32 WEAPON_ID_BASE = 0x1F00;

// A quest file table: the container, and the stem of its trial scripts ("journey_vezhrak" names
// "journey_vezhrak_001.cmo"); the language variants follow each English member in the directory.
struct ssf_dir_entry;
struct journey_file_table {
    const ssf_dir_entry* container;
    const char* stem;
};

struct plyr_table_row {
    plyr_costume costume[2];
    plyr_variant variant[2];
    const qx_file_info* shared_section;
    u32 character_bank;
    u32 voice_bank;
    u32 announcer_sound;
    u32 win_sound;
    u32 ending_bank;
    u32 ending_number;
    const char* display_name;
    u32 name_plate_artid;
    u32 styles[3];
    u32 weapon1; // 0, or WEAPON_ID_BASE plus a weapon-table row
    u32 weapon2;
    const qx_file_info* minigame_anims; // 0 for the boss
    const qx_file_info* script;
    plyr_finishing_routine finishing_routine;
    f32 finishing_distance;
    const journey_file_table* quest_files; // the fighter's quest trials; 0 outside the quest
    const qx_file_info* move_list;
    attack_override overrides[5];
    f32 finishing[4];
    const u32* blood_type; // the fighter's eleven blood art ids
};

extern const plyr_table_row plyr_table[NUM_FIGHTERS];

extern const ground_row default_ground_colls[];
extern const ground_row hexmor_ground_colls[];
extern const ground_row blind_ground_colls[];
extern const ground_row irbeth_ground_colls[];
extern const ground_row gozram_ground_colls[];
extern const ground_row uzgrath_ground_colls[];
extern const ground_row tavoshnembu_ground_colls[];
extern const ground_row alt_tavoshnembu_ground_colls[];
extern const ground_row chick_heels_ground_colls[];

extern const bone_map default_shadow_bones_map;
extern const bone_map seluvra_shadow_bones_map;
extern const bone_map zogmar_shadow_bones_map;

// The row of a fighter id, or 0 for an id outside 0..23 (24 is the selection's "none").
const plyr_table_row* plyr_table_row_of(s32 id);
// The model section record and art id of a row's costume set, costume 2 and variant chosen as
// the selection flags choose them; 0 for an id outside 0..23.
const qx_file_info* get_player_section_file(s32 id, s32 variant, s32 costume2);
u32 get_player_artid(s32 id, s32 variant, s32 costume2);
const qx_file_info* get_player_shared_section_file(s32 id);
// The ground table of a row's costume (costume 2 when costume2 is not 0), or 0 for a bad id.
const ground_row* get_player_ground_table(s32 id, s32 costume2);
