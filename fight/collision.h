#pragma once
// Collision shapes bound to the fighters' bones: body regions (where a fighter can be hit), repel
// regions (what keeps the two apart) and attack regions (what hits, while an attack is live);
// the overlap test they share with the arena's obstacles and danger zones; and the collision
// process that keeps the body shapes in world space.
#include "kernel/qx_proc.h"
#include "platform/kit3d/RwMatrix.h"

struct qxbone;
struct qxobj;

// Shape kinds.
inline constexpr u32 COL_NONE = 0;
inline constexpr u32 COL_SPHERE = 1;
inline constexpr u32 COL_CYLINDER = 2;
inline constexpr u32 COL_BOX = 4;

// Sphere: centre (0..2), radius (3). Cylinder: unit axis (0..2), base point (3..5), radius (6),
// length (7). Box: three axes (0..8), then a minimum and a maximum along each axis (9..14).
struct col_shape {
    f32 f[15];
    u32 kind;
};

struct col_node {
    qxbone* bone;
    col_shape local; // in the bone's frame
    col_shape world;
};

// Sides of a collision bone; a left row is always followed by its right twin.
inline constexpr u32 COL_LEFT = 1;
inline constexpr u32 COL_RIGHT = 2;
inline constexpr u32 COL_CENTRE = 3;

struct col_def {
    u32 tag; // 0x1000 + bone index
    u32 side;
    f32 repel_radius;
    f32 attack_radius;
    f32 body_radius;
};

inline constexpr u32 NUM_COL_DEFS = 22;
inline constexpr u32 NUM_ATTACK_CHAINS = 15;
inline constexpr u32 MAX_BODY_REGIONS = 22;
inline constexpr u32 MAX_ATTACK_REGIONS = 36;
inline constexpr u32 MAX_REPEL_REGIONS = 7;
inline constexpr s32 BOSS_FIGHTER_ID = 8;
inline constexpr f32 BOSS_BODY_SCALE = 1.25f;

extern const col_def col_def_list[NUM_COL_DEFS];
// Chains of bone indices ended by 0, -1 between two sub-chains; entry 0 (the weapons) is null.
extern const s32* const attack_region_list[NUM_ATTACK_CHAINS];

struct player_collision_info {
    qxobj* obj;
    col_node col_regions[MAX_BODY_REGIONS];
    col_node attack_regions[MAX_ATTACK_REGIONS];
    col_node attack_regions_prev[MAX_ATTACK_REGIONS];
    col_shape attack_regions_to_draw[MAX_ATTACK_REGIONS]; // shapes tested this tick (debug)
    col_node repel_regions[MAX_REPEL_REGIONS];
    u32 num_col_regions;
    u32 num_attack_regions;
    u32 num_prev_attack_regions;
    u32 num_regions_to_draw;
    u32 regions_drawn;
    u32 num_repel_regions;
    f32 repel_scale;
    f32 attack_reach;
};

// Player 1's record first.
extern player_collision_info plyr_collision[2];
extern col_node* const p1_col_regions;
extern col_node* const p2_col_regions;

inline constexpr u32 PID_COLLISION = 0x4002;
inline constexpr s32 PRIORITY_COLLISION = 24;

// Clears both records and starts the collision process.
void init_collision_system();
void init_player_collision(s32 player); // 1 or 2
void init_p1_collision();
void init_p2_collision();
// For the active fighter.
void set_plyr_repel_scale(f32 scale);
void start_plyr_attack(f32 reach);
void set_plyr_attack_region(s32 region, f32 size, f32 extend);
// 1 when this tick's attack regions touch the opponent's body; always ends the tick's regions.
s32 collide_plyr_vs_plyr();

// n: 0 player 1, any other value player 2.
s32 collide_shape_vs_plyr(s32 n, const col_shape* shape);
s32 collide_sphere_vs_plyr(s32 n, const RwV3d* centre, f32 radius);
// angles: (pitch, yaw) of the axis; null gives +z.
s32 collide_cylinder_vs_plyr(s32 n, const RwV3d* base, const RwV3d* angles, f32 radius,
                             f32 length);
void build_col_shape_sphere(col_shape* shape, const RwV3d* centre, f32 radius);
// The deepest overlap of the two fighters' repel spheres, 0 when they do not touch.
f32 repel_check_plyrs();
s32 test_collision(const col_shape* a, const col_shape* b);
// The shape in world space of a shape given in the frame m.
void col_shape_to_world(col_shape* out, const col_shape* local, const RwMatrix* m);

f32 p_collision_update();
void render_player_collision_regions();

// Arena danger zones: an arena prop's bounding sphere and what to do when the camera gets inside
// it or looks through it at the fighters.
struct RpAtomic;
struct RpMaterial;

inline constexpr s32 MAX_DANGER_ZONES = 20;
inline constexpr s32 DANGER_LIFT = 0; // lift the camera above it
inline constexpr s32 DANGER_FADE = 1; // fade the prop to translucent
inline constexpr s32 DANGER_HIDE = 2;
inline constexpr s32 DANGER_RESTORE_TICKS = 60;
inline constexpr u8 DANGER_FADED_ALPHA = 0x60;

struct danger_zone {
    col_shape shape; // a sphere with an atomic, else no shape
    RpAtomic* atomic;
    s32 type;
    s32 view_test; // 1: also in view while it stands between the camera and the fighters
    s32 countdown; // ticks until a faded or hidden prop is restored; 1 while holding the camera up
    s32 disabled;
};

extern s32 number_of_danger_zones;
extern danger_zone background_danger_zones[MAX_DANGER_ZONES];

void initialize_background_danger_zones();
// The new record, or null when 20 exist or a fade or hide zone has no atomic.
danger_zone* add_background_danger_zone(RpAtomic* atomic, s32 type, s32 view_test);
// Flips zone n's disabled flag; n outside the table is ignored.
void toggle_danger_zone(s32 n);
// 1 when it raised the camera position (only its y changes), else 0.
s32 keep_camera_out_of_danger_zones(RwV3d* camera);
// 1 when the zone stands between the camera and the fighters, more than a unit off their line.
s32 is_shape_in_frustum(const RwV3d* camera, const danger_zone* zone);
// A material callback: the alpha of the material's colour (alpha passed as an integer).
RpMaterial* set_material_alpha(RpMaterial* material, void* alpha);
void render_background_danger_areas();

// 1 when the shape touches a standing arena obstacle (whose callback may break it), else 0.
s32 test_collision_vs_obstacles(qxobj* obj, const col_shape* shape);
