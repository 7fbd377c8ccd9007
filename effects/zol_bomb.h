#pragma once
// Fighter 6's bomb: an object of its own with a no-stack process that flies, bounces on the floor
// three times and rests; a fighter running into it deflects it in flight or kicks it away when
// it rests; after its 100-tick fuse it explodes, hurting the opponent within reach, and starts
// the flames, the cloud, the shock ring on the floor and the shrapnel. In the tomb (arena 9) and
// the lair (arena 24) the growing ring breaks or rocks the obstacles it reaches.
#include "kernel/qx_struct.h"
#include "platform/kit3d/rwcore.h"
#include "platform/os/OSTypes.h"

struct qxobj;

inline constexpr u32 PELSKOR_BOMB_ID = 0xA00F; // the process and the object
inline constexpr s32 PELSKOR_BOMB_PRIORITY = 28;
inline constexpr u32 PELSKOR_BOMB_MODEL = 0x80A00005;
inline constexpr u32 PELSKOR_FLAMES_ID = 0xA010;
inline constexpr u32 PELSKOR_RING_ID = 0xA011;
inline constexpr u32 PELSKOR_CLOUD_ID = 0xA012;
inline constexpr u32 PELSKOR_SHRAPNEL_ID = 0xA013;
inline constexpr u32 PELSKOR_FIRE_ART = 0x80A00008;
inline constexpr u32 PELSKOR_SHRAPNEL_ART = 0x10013;
inline constexpr u32 PELSKOR_BLAST_SOUND = 221;
inline constexpr u32 PELSKOR_BLAST_REACTION = 102;
// The long throw, which passes through fighters, and the short one, which collides.
inline constexpr f32 PELSKOR_LONG_THROW = 0.12f;
inline constexpr f32 PELSKOR_SHORT_THROW = 0.045f;

struct bomb_pdata {
    qxhdr header;
    qxitem thrower;  // the throwing fighter's object
    qxitem bomb;     // the bomb's object
    qxitem opponent; // the thrower's opponent's object
    s32 fuse;        // ticks left
    s32 bounces;     // floor contacts, 0..3; 3: at rest
    s32 thrower_index; // 0: player 1 threw it
    f32 contact_radius;
    s32 collides;         // 1: deflects off fighters (the short throw)
    s32 touching;         // 1: the next contact test clears it instead of acting
    s32 last_off_thrower; // 1: the thrower touched it last
    s32 armed;            // 1 once the fuse runs
    s32 warned;           // 1 once the computer opponent was told
};

extern const u32 bomb_drop_sound[3];

// The obstacle shock test's state, shared by every bomb; an explosion resets it.
inline constexpr s32 BOMB_OBSTACLES = 4;
extern s32 obj_status[BOMB_OBSTACLES];
extern s32 num_objs;
struct bgnd_obstacle;
extern const bgnd_obstacle* level_objs;

// From the running fighter; speed is PELSKOR_LONG_THROW or PELSKOR_SHORT_THROW.
void start_pelskor_bomb(f32 speed);
f32 pfx_pelskor_bomb_proc();

// The explosion's effects at the bomb (the bomb's process calls it).
void start_pelskor_bomb_explosion_flames(qxobj* thrower, qxobj* bomb);
f32 pfx_pelskor_bomb_explosion_flames();
f32 pfx_pelskor_bomb_explode();
f32 pfx_pelskor_bomb_waves();
f32 pfx_pelskor_bomb_shrapnel();

// Every obstacle of the arena within radius of centre that no ring of this explosion has reached
// yet breaks or rocks.
void do_bkgnd_obj_collision_test(const f32 centre[3], f32 radius);
