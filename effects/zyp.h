#pragma once
// The zyp effects: their template table, the user words their routines keep, the handles of the
// effects that are started once and fired many times, and the ground-contact effect by kind.
// The members' per-tick routines walk their particles by hand (effects/zyp_walk.h).
#include "kernel/qx_struct.h"
#include "pfx/qx_particle.h"
#include "platform/os/OSTypes.h"

// Rows of truv_pfx_table, by name.
enum truv_row : s32 {
    TRUV_ACID_BARF, TRUV_ACID_SPLAT, TRUV_ACID_STEAM, TRUV_BLOOD_EXPLOSION, TRUV_CLOUDS_DRAGONFLY,
    TRUV_CLOUDS_PORTAL, TRUV_DEBRIS_PORTAL, TRUV_DUST_WIND, TRUV_DUST_PUFF, TRUV_DUST_PUFF_CANVAS,
    TRUV_DUST_PUFF_DRUM, TRUV_DUST_PUFF_LARGE, TRUV_ELECTRIC_ARC, TRUV_EMBER_PORTAL,
    TRUV_EXPLOSION_VEZHRAK, TRUV_FALLING_ROCK_LAVASHRINE, TRUV_FIRE_BURST_LAVASHRINE,
    TRUV_FIRE_BURST_VEZHRAK, TRUV_FIRE_JET_LAVASHRINE, TRUV_FLY_KESHULT, TRUV_FOG_COFFIN_TOMB,
    TRUV_ICE_BREAK, TRUV_ICE_DUST, TRUV_LAVA_SPLASH_LAVASHRINE, TRUV_MIST_ICE,
    TRUV_MIST_VOLKRASHETTE, TRUV_MIST_VOLKRASH, TRUV_MIST_VOLKRASH_BREATH, TRUV_PEASANTS,
    TRUV_BURNED_MEAT, TRUV_SKULL_BREAK, TRUV_SMOKE_LAVASHRINE, TRUV_SMOKE_OKTHAR_QZ,
    TRUV_SOUL_EMITTED, TRUV_SOUL_FLYING, TRUV_SOUL_FLYING_HIGH, TRUV_SOUL_FLYING_LOW,
    TRUV_SOUL_ORBITING, TRUV_SOUL_RING, TRUV_SOUL_TAIL, TRUV_SOUL_TAIL_EMITTED,
    TRUV_YRVAN_ENTRANCE_SOUL_TAIL, TRUV_SPARK_OKTHAR_QZ, TRUV_SPIT_CHUNKS, TRUV_SPLASH_SEABEAST,
    TRUV_SPLASH_SHIP, TRUV_STATUE_BASE_BREAK, TRUV_STATUE_BREAK, TRUV_STATUE_BREAK_DUST,
    TRUV_STOMP_DUST, TRUV_TONGUE_ZOGMAR, TRUV_TORCH_SMOKE, TRUV_HGV_SHARD,
    TRUV_WATERFALL_FORTRESS, TRUV_WATERFALL_ICE, TRUV_WATERFALL_SEABEAST, TRUV_WOOD_SHARD,
    TRUV_PFX_ROWS
};
static_assert(TRUV_PFX_ROWS == 57);

extern const pfx_template truv_pfx_table[TRUV_PFX_ROWS];
// The row's name as the builder's name carries it ("ember_portal"); 0 outside the table.
const char* truv_row_name(s32 row);

// ---- the user words the family names ----

inline constexpr s32 ZYP_BOUNCES = 2;     // bounces before a shard rests
inline constexpr s32 ZYP_FADE_LIMIT = 3;  // ticks of fading before a rested shard goes
inline constexpr s32 ZYP_FADES = 4;       // 1: rested shards fade out
inline constexpr s32 ZYP_BOX_HEIGHT = 6;  // float: birth box height; the dusts' emission timer
inline constexpr s32 ZYP_SIZE_BASE = 7;   // float
inline constexpr s32 ZYP_SIZE_SPREAD = 8; // float
inline constexpr s32 ZYP_PUSH = 11;       // floats 11 to 13: base velocity of the births
inline constexpr s32 ZYP_COLOURS = 14;    // the colour table by fade age

inline s32& zyp_bounces(pfx* e) { return e->user[ZYP_BOUNCES].i; }
inline s32& zyp_fade_limit(pfx* e) { return e->user[ZYP_FADE_LIMIT].i; }
inline s32& zyp_fades(pfx* e) { return e->user[ZYP_FADES].i; }
inline f32& zyp_box_height(pfx* e) { return e->user[ZYP_BOX_HEIGHT].f; }
// The dust effects fired through handles keep their remaining emission time in word 6.
inline f32& zyp_emission_timer(pfx* e) { return e->user[ZYP_BOX_HEIGHT].f; }
inline f32& zyp_size_base(pfx* e) { return e->user[ZYP_SIZE_BASE].f; }
inline f32& zyp_size_spread(pfx* e) { return e->user[ZYP_SIZE_SPREAD].f; }
inline RwV3d zyp_push(const pfx* e) {
    return {e->user[ZYP_PUSH].f, e->user[ZYP_PUSH + 1].f, e->user[ZYP_PUSH + 2].f};
}
inline void zyp_set_push(pfx* e, const RwV3d& v) {
    e->user[ZYP_PUSH].f = v.x;
    e->user[ZYP_PUSH + 1].f = v.y;
    e->user[ZYP_PUSH + 2].f = v.z;
}
// Packed RGBA colours (pfx_native_set_rgba); the starter's table outlives its effects.
inline const u32* zyp_colours(const pfx* e) { return static_cast<const u32*>(e->user[ZYP_COLOURS].p); }
inline void zyp_set_colours(pfx* e, const u32* table) { e->user[ZYP_COLOURS].p = const_cast<u32*>(table); }

// The slot of the object's fighter's shared art: the first or second player's, else that of
// the fighter whose code runs.
s32 zyp_shared_art_slot(const qxobj* obj);

// ---- handles ----

// An effect's process and record, each a weak reference.
struct zyp_handle {
    qxitem* proc;
    qxitem* record;
};
// The record when both references hold, else 0.
pfx* zyp_handle_get(const zyp_handle& h);
void zyp_handle_set(const zyp_handle& h, qxproc* proc, pfx* effect);
// The emitter object of a valid handle's effect; when it is gone the effect's process is
// destroyed and 0 is returned.
qxobj* zyp_emitter_or_end(pfx* effect);
// The effect record a weak reference holds, else 0.
pfx* zyp_record(const qxitem& h);
// The game object an effect keeps a weak reference to in user words 0 and 1, else 0.
qxobj* zyp_user_obj(const pfx* effect);
// The shared-art slot of a fighter's object by its id: 3 for the first player's, 9 for the
// second's, 18 for any other object.
s32 zyp_shared_slot(const qxobj* obj);
// Re-aims a held effect: its emitter object to the point, flagged and, with update_now, updated
// at once. The record, or 0 when a handle is stale or the emitter has gone (the effect ended).
pfx* zyp_reaim(const zyp_handle& h, const RwV3d& at, bool update_now);
// Re-aims it and fires it: birth_rate births, the emission timer (user float word 6) raised by
// step up to cap, sort_bias -1000. The record, or 0 as for zyp_reaim.
pfx* zyp_fire_timed(const zyp_handle& h, const RwV3d& at, bool update_now, s32 births, f32 step,
                    f32 cap);

// The floor dust of arena 1 and the large dust of arenas 1 and 4, fired by truv_function and set
// up by those arenas.
extern qxitem dust_puff_canvas_proc1_item;
extern qxitem dust_puff_canvas_pfx1_item;
extern qxitem large_dust_puff_proc_item;
extern qxitem large_dust_puff_pfx_item;

// The ground-contact effect of the fighter whose code runs (plyr_obj, plyr_pdata), kinds 0 to 4
// by arena; any other kind does nothing.
void truv_function(s32 kind);

// ---- the portal embers (arena 10) ----

inline constexpr s32 EMBER_LIFE = 60;
extern f32 ember_sizes[EMBER_LIFE + 1];
extern u32 ember_alphas[EMBER_LIFE + 1];
void start_pfx_portal_embers();
f32 pfx_ember_run();
void qxpfx_spawnupdate_ember_portal(pfx_instance* inst);
