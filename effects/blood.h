#pragma once
// The blood system's shared vocabulary and the bleeding itself: the gore gate, each fighter's
// eleven blood art kinds, the blood surfaces (a triangle mesh over the body, each triangle tied
// to one bone) with their ten blood paths and the six sweat paths, the fighter record's blood
// block, and the bleed scripts whose trickles run along the paths and drip off at their ends.
// Also the blood, sweat and gore state that the screen change resets.
#include "kernel/qx_struct.h"
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxpdata_plyr;
struct pfx;
struct bld_block;

// ---- the gore gate ----

// The gore level in force: the settings' blood level, 4 until the settings are first read.
extern s32 blood_type_level;
inline constexpr s32 NUM_BLOOD_GATES = 12;
// The least level of each gated kind of blood.
extern const s32 blood_type_list[NUM_BLOOD_GATES];
inline constexpr s32 BLOOD_GATE_FOOTPRINTS = 0;
inline constexpr s32 BLOOD_GATE_SPLATS = 1;
inline constexpr s32 BLOOD_GATE_DROPS = 2;
inline constexpr s32 BLOOD_GATE_BLEEDING = 3;
inline constexpr s32 BLOOD_GATE_GUSHERS = 5;
inline constexpr s32 BLOOD_GATE_TRAILS = 6;
inline constexpr s32 BLOOD_GATE_GLOPS = 7;
inline constexpr s32 BLOOD_GATE_SPURTS = 8;
inline constexpr s32 BLOOD_GATE_BURSTS = 9;
inline constexpr s32 BLOOD_GATE_SWIPE = 10;
inline constexpr s32 BLOOD_GATE_GORE = 11;
// Whether blood of gate `gate` (0 to 11) may be shown; false for any other gate.
bool blood_gate_open(s32 gate);

// ---- blood art kinds ----

inline constexpr s32 NUM_BLOOD_KINDS = 11;
inline constexpr s32 BLOOD_KIND_TRICKLE = 4;
inline constexpr s32 BLOOD_KIND_FOOTPRINT = 6;
inline constexpr s32 BLOOD_KIND_SPLAT = 8; // and 9, alternately

// One table per fighter, in fighter id order; the fighter table's rows point at them.
extern const u32 blood_type_VEZHR[NUM_BLOOD_KINDS];
extern const u32 blood_type_HX[NUM_BLOOD_KINDS];
extern const u32 blood_type_YRVAN[NUM_BLOOD_KINDS];
extern const u32 blood_type_ZP[NUM_BLOOD_KINDS];
extern const u32 blood_type_WG[NUM_BLOOD_KINDS];
extern const u32 blood_type_BLIND[NUM_BLOOD_KINDS];
extern const u32 blood_type_PELSKOR[NUM_BLOOD_KINDS];
extern const u32 blood_type_VOSTIK[NUM_BLOOD_KINDS];
extern const u32 blood_type_UZGRATH[NUM_BLOOD_KINDS];
extern const u32 blood_type_IRBETH[NUM_BLOOD_KINDS];
extern const u32 blood_type_OKTHOR[NUM_BLOOD_KINDS];
extern const u32 blood_type_ZIRVELA[NUM_BLOOD_KINDS];
extern const u32 blood_type_DUSKEL[NUM_BLOOD_KINDS];
extern const u32 blood_type_GV[NUM_BLOOD_KINDS];
extern const u32 blood_type_FZ[NUM_BLOOD_KINDS];
extern const u32 blood_type_SELUVRA[NUM_BLOOD_KINDS];
extern const u32 blood_type_ZOGMAR[NUM_BLOOD_KINDS];
extern const u32 blood_type_VAMP[NUM_BLOOD_KINDS];
extern const u32 blood_type_KESHULT[NUM_BLOOD_KINDS];
extern const u32 blood_type_VK[NUM_BLOOD_KINDS];
extern const u32 blood_type_DRUNKEN[NUM_BLOOD_KINDS];
extern const u32 blood_type_VREGO[NUM_BLOOD_KINDS];
extern const u32 blood_type_TORCH[NUM_BLOOD_KINDS];
extern const u32 blood_type_WEDRIX[NUM_BLOOD_KINDS];
// The table of fighter id 0 to 23, or 0.
const u32* blood_type_of_fighter(s32 fighter_id);
// Kind 0 to 10 of the record's fighter (through the fighter table's row); 0 for a bad kind,
// fighter or record.
u32 get_art_id_by_blood_type(const qxpdata_plyr* record, s32 kind);

// ---- surfaces and paths ----

struct bld_vertex {
    s32 tag; // bone tag id
    RwV3d pos; // object space
};
struct bld_tri {
    s32 v[3];
};

// Built at load, one per triangle; the triangle lives in its bone's frame.
struct bld_poly {
    RwV3d normal; // unit(c1 - c0) x unit(c2 - c1), not normalised
    f32 plane_d;
    s32 bone;
    s32 verts[3];
    RwV3d corners[3];   // vertex minus the bone's rest position
    s32 neighbours[3];  // across edges 0 (0 to 1), 1 (1 to 2), 2 (2 to 0); -1 none
    f32 edge_plane[3][4]; // nx, ny, nz, d, pointing out of the triangle
};
static_assert(sizeof(bld_poly) == 128, "a poly holds no pointer");

struct bld_surface {
    s32 num_verts;
    const bld_vertex* verts;
    s32 num_tris;
    const bld_tri* tris;
    bld_poly* polys; // 0 in source data; in a fighter record the mark that blood is loaded
};

struct bloodpath {
    bld_surface* surface;
    s32 num_targets;
    const s32* targets; // triangle indices, in the order the blood flows
    s32* edges;         // per target: the edge into the next target, -1 at a stop (written at load)
    f32 weight_bias;
    f32 base_speed;
    f32 speed_spread;
};

inline constexpr s32 NUM_BLOOD_REGIONS = 10;
inline constexpr s32 NUM_SWEAT_PATHS = 6;
enum bld_region : s32 {
    BLD_ARMFRONT_L,
    BLD_FRONT_L,
    BLD_SIDE_L,
    BLD_BACK_L,
    BLD_ARMBACK_L,
    BLD_ARMFRONT_R,
    BLD_FRONT_R,
    BLD_SIDE_R,
    BLD_BACK_R,
    BLD_ARMBACK_R,
};

// The fighter record's blood block.
struct plyr_bld_data {
    bld_surface blood_surface;
    bloodpath blood_paths[NUM_BLOOD_REGIONS];
    bld_surface sweat_surface;
    bloodpath sweat_paths[NUM_SWEAT_PATHS];
    qxitem footprint_proc;
    const bld_block* block; // the parsed art block the blood set comes from, or 0
    qxitem hand_fx[2];      // the glows in the two hands (script effect 7)
};
// Frees the polygons, lets go of the parsed block and ends the footprint process; called with
// the record.
void free_plyr_bld_data(plyr_bld_data* blood);

extern const f32 std_bp_parms[3];
extern const f32 sweat_bp_parms[3];

// A source set: a surface with its paths, as the built-in sets and a parsed art block hold it.
struct bld_source_set {
    const bld_surface* surface;
    s32 num_paths;
    const bloodpath* paths; // their surface pointers are not read
};
// The built-in sets, made for fighter 0's body; the blood set serves a fighter with no blood
// data, the sweat set every fighter.
extern const bld_surface vezhrak_blood_bld_surface;
extern const bld_surface vezhrak_sweat_bld_surface;
extern bloodpath vezhrak_blood_bloodpaths[NUM_BLOOD_REGIONS];
extern bloodpath vezhrak_sweat_bloodpaths[NUM_SWEAT_PATHS];
bld_source_set vezhrak_blood_set();
bld_source_set vezhrak_sweat_set();

// The blood data block of an art section, parsed once into native records. 0 and a message in
// `error` (when given) for a damaged block; the block's bytes are only read.
bld_block* bld_parse_block(const u8* data, u32 size, char* error, u32 error_size);
void bld_free_block(bld_block* block);
bld_source_set bld_block_set(const bld_block* block);
// The parsed block of art id in the slot's section, parsed on first use and shared by every
// fighter record that holds it; freed when the last holder lets go of it, or once its section
// has left the slot. 0 and a message when the section holds no such entry or the block is
// damaged.
const bld_block* bld_block_acquire(s32 slot, u32 art_id);
void bld_block_release(const bld_block* block);
s32 bld_cached_block_count();

// Loading.
void plyr_obj_load_bld_data(qxpdata_plyr* record, qxobj* obj, u32 blood_artid);
void obj_bld_surface_build_polys(qxobj* obj, bld_surface* dst, const bld_surface* src);
// The triangle's bone from its three vertices' bones (b0, b1, b2), as the build chooses it.
s32 bld_choose_bone(qxobj* obj, s32 b0, s32 b1, s32 b2);
void bld_path_compute_edges(bloodpath* path);

// ---- bleeding ----

struct bleed_parms {
    s32 capacity;
    f32 spacing;
    f32 size;
    f32 z_nudge;
    f32 rgba[4];
    s32 no_drip;
};
extern const bleed_parms bleed_parms_std;

struct bld_script_step {
    s32 region;
    const bleed_parms* parms;
    s32 batches;
    s32 chain_length; // negative counts as 1
    s32 next_delay;   // -1 ends the script
};
// Every region's two scripts: steps 0 and 1 the 2-step script, steps 2 to 5 the 4-step one.
inline constexpr s32 BLD_STEPS_PER_REGION = 6;
extern const bld_script_step bld_scripts[NUM_BLOOD_REGIONS][BLD_STEPS_PER_REGION];
// region's first step of the 2-step (four = false) or 4-step script.
const bld_script_step* bld_script_of(s32 region, bool four);

// One particle of a bleed effect: the effect's user bytes. The step and path are indices.
struct bleed_particle {
    RwV3d velocity; // bone frame, per tick at game speed 1
    f32 delay;
    f32 travel;
    s32 step;       // into bld_scripts
    s32 path;       // bld_path_code
    s32 path_index; // into the path's targets
    u32 flags;      // 0x80: the successor started or none may be
    s32 sequence;   // 0 the head
    f32 w[3];
};
static_assert(sizeof(bleed_particle) == 52);
inline constexpr u32 BLEED_SUCCESSOR = 0x80;

// A path's code in a particle: which fighter record's block, which of its 16 paths.
s32 bld_path_code(const bloodpath* path);
bloodpath* bld_path_of(s32 code);
s32 bld_step_index(const bld_script_step* step);
const bld_script_step* bld_step_of(s32 index);

struct bleed_record {
    qxhdr header;
    qxitem obj;
    const bld_script_step* step;
    plyr_bld_data* blood; // of the bleeding fighter
    s32 hit_bone;
    u32 art_id;
    qxpdata_plyr* source;
    s32 countdown;
};

inline constexpr u32 PID_BLEED = 0x5013;
inline constexpr u32 PID_PFX_BLEED = 0x5014;
inline constexpr s32 PRIORITY_BLEED = 42;
inline constexpr s32 PRIORITY_PFX_BLEED = 39;
extern qxitem bleed_proc_item;
extern qxitem bleed_pfx_proc_item;

void bleed_init();
void bleed_startup();
f32 p_bleed();
f32 p_pfx_bleed();

// Whether a triangle of `bone` takes blood from a hit at `hit_bone`.
bool bld_bone_in_hit_group(s32 hit_bone, s32 bone);
void plyr_bleed_large_ext(qxpdata_plyr* record, s32 hit_bone, qxpdata_plyr* source);
void plyr_bleed_medium_cycle(qxpdata_plyr* record, s32 hit_bone);
void plyr_bleed_small_cycle_ext(qxpdata_plyr* record, s32 hit_bone, qxpdata_plyr* source);
void plyr_bleed_mouth(qxpdata_plyr* record);
// The medium and small region counters (0 to 2).
extern s32 bleed_medium_counter;
extern s32 bleed_small_counter;

s32 obj_spawn_bld(qxobj* obj, const bleed_particle* parent, s32 batches,
                  const bld_script_step* step, bloodpath* path, s32 path_index,
                  const RwV3d* start, u32 art_id, qxpdata_plyr* record);
s32 obj_set_bld_vel(qxobj* obj, const RwV3d* pos, bleed_particle* particle);
pfx* find_bone_pfx(qxobj* obj, s32 bone, u32 art_id);
void do_pfx_bleed(pfx* effect);

// ---- what the screen change resets ----

// The acid-smoke effect per fighter.
extern qxitem p1_acid_smoke_item;
extern qxitem p2_acid_smoke_item;

// The falling-drop, splat and footprint effects.
extern qxlist bleed_fall_pfx_list;
extern qxlist bleed_splat_pfx_list;
extern qxlist bleed_print_pfx_list;
