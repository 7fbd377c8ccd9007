/*
 * Breaks statues, their bases and skulls into shards that fly, bounce, come to rest and fade, with
 * a cloud of dust beside them. The starters place an emitter and leave push, box height, sizes and
 * limits in the effect's user words, which the first tick reads. The three shard routines share
 * shard_run and differ only in their shard_kind. Each effect gives birth in a single burst, then
 * clears its birth rate and ends when its last particle is gone. Colours and amounts depend on the
 * current arena.
 */
#include "effects/zyp_shards.h"

#include "assets/section.h"
#include "effects/zyp.h"
#include "effects/zyp_walk.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/texture_anim.h"
#include "stage/bgnd.h"

#include <algorithm>
#include <cmath>

u32 statue_fragment_alphas[SHARD_FADE_LAST + 1] = {};
u32 statue_base_fragment_alphas[SHARD_FADE_LAST + 1] = {};
u32 skull_fragment_alphas[SHARD_FADE_LAST + 1] = {};
f32 statue_dust_sizes[DUST_LIFE + 1] = {};
u32 statue_dust_alphas[DUST_LIFE + 1] = {};
// Kept between effects: the dust starter writes it and the dust builder reads it, so a start
// without a colour uses the last one set.
u8 dust_base_color[4] = {142, 135, 130, 255};

namespace {

constexpr s32 kTombArena = 9;
constexpr u32 kShardPid = 0x8023;
constexpr u32 kDustPid = 0x8024;

struct rgb {
    f32 r, g, b;
};
constexpr rgb kTombStone = {142, 135, 130};

bool in_tomb() {
    return current_bgnd == kTombArena;
}

u32 packed(f32 r, f32 g, f32 b, f32 a) {
    u32 c = 0;
    pfx_native_set_rgba(&c, r, g, b, a);
    return c;
}

// A fade table: the colour with its alpha falling from 255 over ages 0 to 180.
void fill_fade(u32* table, rgb c) {
    // Dividing by 181 keeps the last entry just above zero: alpha is 255 at age 0, about 128 at 90
    // and about 1.4 at 180.
    for (s32 a = 0; a <= SHARD_FADE_LAST; ++a)
        table[a] = packed(c.r, c.g, c.b, 255.0f - 255.0f * static_cast<f32>(a) / 181.0f);
}

// These back the bounce count and the fade age. shard_run ends the effect at once if
// zyp_shard_fields finds either missing.
void require_shard_fields(pfx_instance* inst) {
    pfxvm_require_field(inst, PFXPP_INT7);
    pfxvm_require_field(inst, PFXPP_FLOAT5);
}

// What sets the three shard routines apart.
struct shard_kind {
    zyp_moved moved;
    bool own_limits;  // removal at fade age 179, fading always, capped at 180; else words 3, 4
    const u32* table; // 0: the table in user word 14
    // Half the sides of the birth box in x and z; its height comes from a user word instead.
    f32 half_x, half_z;
    bool statue_push; // velocity and size from words 7 and 8 as the statue's; else the base's
    rgb birth_tomb, birth_other;
    f32 birth_alpha;
};

// With own_limits false and no table, these shards depend on their starter for the fade limit, the
// fade switch and the colour table.
const shard_kind kStatueShards = {ZYP_MOVED_RETESTED, false, nullptr, 0.3f, 0.2f, true,
                                  kTombStone, {56, 55, 60}, 255};
// This kind brings its own limits and table, so its starter leaves those user words alone.
const shard_kind kBaseShards = {ZYP_MOVED_UPDATED, true, statue_base_fragment_alphas, 0.5f, 0.5f,
                                false, kTombStone, {87, 70, 59}, 255};
const shard_kind kSkullShards = {ZYP_MOVED_UPDATED, true, skull_fragment_alphas, 0.5f, 0.5f,
                                 false, {128, 128, 128}, {128, 128, 128}, 200};

void shard_births(pfx* e, const zyp_particles& w, const shard_kind& k) {
    const s32 n = zyp_burst_births(w);
    // Cleared only after zyp_burst_births has run, which makes the burst happen once. It also
    // comes before the emitter test, so an effect without an emitter object adds nothing and ends.
    e->instance.spawn.birth_rate = 0;
    if (!apfx_emitter_obj) return;
    const RwV3d o = apfx_emitter_obj->pos;
    const RwV3d push = zyp_push(e);
    // The box is centred on the emitter: a height of 2 spreads the shards from 1 below it to 1
    // above.
    const f32 h = zyp_box_height(e) * 0.5f;
    const rgb c = in_tomb() ? k.birth_tomb : k.birth_other;
    const u32 colour = packed(c.r, c.g, c.b, k.birth_alpha);
    for (s32 b = 0; b < n; ++b) {
        if (reseed_rnd_tbl) reload_rnd_tbl();
        const s32 i = w.add();
        // One draw after another, in the order x, y, z.
        const f32 x = o.x - k.half_x + frand(2.0f * k.half_x);
        const f32 y = o.y - h + frand(2.0f * h);
        const f32 z = o.z - k.half_z + frand(2.0f * k.half_z);
        w.set_at(i, x, y, z);
        f32* v = w.velocity(i);
        // Statue shards scatter by up to 0.05 to each side and from -0.05 to 0.10 upward around
        // the push. The others scatter twice as wide sideways, and upward only, by up to 0.05.
        if (k.statue_push) {
            v[0] = push.x - 0.05f + frand(0.1f);
            v[1] = push.y - 0.05f + frand(0.15f);
            v[2] = push.z - 0.05f + frand(0.1f);
        } else {
            v[0] = push.x - 0.1f + frand(0.2f);
            v[1] = push.y + frand(0.05f);
            v[2] = push.z - 0.1f + frand(0.2f);
        }
        // A random age below 20 sets the shards apart from each other. It does not shorten their
        // lives, because removal goes by fade age.
        w.age_of(i) = static_cast<f32>(randu0(20));
        // The size base word means two things. For a statue it is the smallest size: 0.1 with a
        // spread of 1.5 gives 0.1 to 0.25. For the other kinds it is the spread itself over a
        // fixed 0.1, so 2.5 gives 0.1 to 0.35.
        w.set_size(i, k.statue_push ? zyp_size_base(e) * (1.0f + frand(zyp_size_spread(e)))
                                    : 0.1f * (1.0f + frand(zyp_size_base(e))));
        w.set_colour(i, colour);
        w.bounces_of(i) = 0;
        w.fade_of(i) = 0.0f;
    }
}

f32 shard_run(const shard_kind& k) {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!zyp_shard_fields(w)) return -1.0f;
    const zyp_shard_rules r =
        k.own_limits ? zyp_shard_rules{k.moved, 179.0f, f32(SHARD_FADE_LAST), true, k.table,
                                       SHARD_FADE_LAST}
                     : zyp_word_rules(e, k.moved, 0.0f);
    // The walk comes before the births, so new shards stay at their birth point until the next
    // tick. The live count is read last and includes them.
    zyp_shard_walk(w, e, r);
    if (e->instance.spawn.birth_rate != 0) shard_births(e, w, k);
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}

// Null means there is no effect to set up, so callers must test the result. A missing push counts
// as zero; box height, sizes and birth rate are left to the caller.
pfx* start_shards(s32 row, f32 (*routine)(), const RwV3d* p, const RwV3d* v, s32 bounces) {
    pfx* e = nullptr;
    if (!create_pfx(kShardPid, kShardPid, routine, &e, &truv_pfx_table[row]) || !e) return nullptr;
    if (!zyp_place_emitter(e, p)) return nullptr;
    zyp_set_push(e, v ? *v : RwV3d{0, 0, 0});
    zyp_bounces(e) = bounces;
    return e;
}

void tumble(pfx* e, u32 art) {
    set_pfx_texture(&e->instance, ANY_SECTION_SLOT, art);
    // A sheet 256 wide with cells of 64 by 85 holds 4 across and 3 down, the 12 frames. At 2 ticks
    // each, a full tumble takes 24 ticks before it loops.
    pfx_texture_animate(&e->instance, 256, 64, 85, 12, 2.0f);
    e->instance.flipbook.loop = 1;
}

} // namespace

bool zyp_shard_fields(const zyp_particles& w) {
    return w.usable() && w.fade_f && w.bounce_i;
}

// early moves removal ahead of the cap: a limit of 180 with early 10 removes at 170, with 0 at
// 180. The last table index is held at 0 or more, even for a negative limit.
zyp_shard_rules zyp_word_rules(pfx* e, zyp_moved moved, f32 early) {
    const f32 limit = static_cast<f32>(zyp_fade_limit(e));
    return {moved, limit - early, limit, zyp_fades(e) != 0, zyp_colours(e),
            std::max(zyp_fade_limit(e), 0)};
}

void zyp_shard_walk(const zyp_particles& w, pfx* e, const zyp_shard_rules& r) {
    const f32 speed = game_speed;
    // A power of the game speed, so the drag over a stretch of game time stays the same: two steps
    // at half speed slow a shard as much as one at full speed.
    const f32 d = std::pow(0.98f, speed);
    const f32 g = 0.003f * speed;
    const s32 rest_at = zyp_bounces(e);
    zyp_hand_walk(
        w, r.moved, [&](s32 i) { return w.fade_of(i) >= r.remove_at; },
        [&](s32 i) {
            f32* v = w.velocity(i);
            const f32 size = w.size0_of(i);
            // A shard touches the floor when its centre is lower than half its size, so large ones
            // bounce higher up. Only a falling one counts, otherwise the same contact would be
            // counted again on the way up.
            if (w.at0(i)[1] < 0.5f * size && v[1] < 0.0f) {
                ++w.bounces_of(i);
                v[1] *= -0.3f;
            }
            // Reaching the limit stops the shard in that same step. A limit of 0 holds every shard
            // where it was born, even in the air.
            const bool bouncing = w.bounces_of(i) < rest_at;
            if (bouncing) {
                v[0] *= d;
                v[2] *= d;
                w.advance(i, speed);
                v[1] -= g;
            } else {
                w.stay(i);
            }
            w.set_size(i, size);
            if (r.table) w.set_colour(i, r.table[zyp_table_index(w.fade_of(i), r.last)]);
            // Age grows only in flight and fade age only at rest. The cap must not lie below the
            // removal age, or a resting shard would never be removed; the fixed rules use 179 and
            // 180. With fading off, a resting shard's fade age stands still.
            if (bouncing)
                w.age_of(i) += speed;
            else if (r.fades)
                w.fade_of(i) = std::min(w.fade_of(i) + speed, r.cap);
        });
}

// Without a point the emitter object keeps its own position. The position and its flag are set
// before update_qxobj so that the update works from them.
qxobj* zyp_place_emitter(pfx* e, const RwV3d* p) {
    qxobj* o = zyp_emitter_or_end(e);
    if (!o) return nullptr;
    if (p) o->pos = *p;
    o->motion_flags |= QXOBJ_POS_ALWAYS;
    update_qxobj(o);
    e->sort_bias = -1000.0f;
    return o;
}

// ---- builders ----

void qxpfx_spawnupdate_statue_break(pfx_instance* inst) {
    // The same arena choice as the birth colours in kStatueShards, so a shard does not change
    // colour when the walk first reads the table.
    fill_fade(statue_fragment_alphas, in_tomb() ? kTombStone : rgb{56, 55, 60});
    require_shard_fields(inst);
}

void qxpfx_spawnupdate_statue_base_break(pfx_instance* inst) {
    fill_fade(statue_base_fragment_alphas, in_tomb() ? kTombStone : rgb{87, 70, 59});
    require_shard_fields(inst);
}

void qxpfx_spawnupdate_skull_break(pfx_instance* inst) {
    fill_fade(skull_fragment_alphas, {128, 128, 128});
    require_shard_fields(inst);
}

// Their starters bring the colour table.
void qxpfx_spawnupdate_hgv_shard(pfx_instance* inst) {
    require_shard_fields(inst);
}
void qxpfx_spawnupdate_wood_shard(pfx_instance* inst) {
    require_shard_fields(inst);
}

void qxpfx_spawnupdate_statue_break_dust(pfx_instance*) {
    const u8* c = dust_base_color;
    for (s32 a = 0; a <= DUST_LIFE; ++a) {
        // Dust swells from 1 towards 2 while it thins out: at age 60, u is about 0.496, so the
        // size is about 1.5 and the alpha about half of the base colour's.
        const f32 u = static_cast<f32>(a) / 121.0f;
        statue_dust_sizes[a] = 1.0f + u;
        statue_dust_alphas[a] = packed(c[0], c[1], c[2], static_cast<f32>(c[3]) * (1.0f - u));
    }
}

// ---- starters ----

pfx* start_pfx_statue_shards(const RwV3d* p, const RwV3d* v, s32 bounces) {
    pfx* e = start_shards(TRUV_STATUE_BREAK, pfx_statue_break_run, p, v, bounces);
    if (!e) return nullptr;
    zyp_size_base(e) = 0.1f;
    // These three words are what zyp_word_rules reads for the statue: removal at the limit, the
    // colour table and fading switched on.
    zyp_fade_limit(e) = SHARD_FADE_LAST;
    zyp_set_colours(e, statue_fragment_alphas);
    zyp_fades(e) = 1;
    const bool tomb = in_tomb();
    tumble(e, tomb ? 0x1260003 : 0x12b0001);
    // The tomb gets fewer and smaller pieces: 75 of size 0.1 to 0.25, against 100 of up to 0.4
    // elsewhere.
    e->instance.spawn.birth_rate = tomb ? 75 : 100;
    zyp_box_height(e) = 2.0f;
    zyp_size_spread(e) = tomb ? 1.5f : 3.0f;
    return e;
}

pfx* start_pfx_statue_base_shards(const RwV3d* p, const RwV3d* v, s32 bounces) {
    pfx* e = start_shards(TRUV_STATUE_BASE_BREAK, pfx_statue_base_break_run, p, v, bounces);
    if (!e) return nullptr;
    const bool tomb = in_tomb();
    tumble(e, tomb ? 0x1260003 : 0x12b0001);
    e->instance.spawn.birth_rate = tomb ? 20 : 30;
    zyp_box_height(e) = tomb ? 0.3f : 0.2f;
    zyp_size_base(e) = tomb ? 1.5f : 2.5f;
    return e;
}

pfx* start_pfx_statue_dust(const RwV3d* p, const RwV3d* v, s32 count, const u8 colour[4],
                           f32 spread) {
    // Stored before the effect is created, so that a table built from then on has the new colour.
    if (colour) std::copy(colour, colour + 4, dust_base_color);
    pfx* e = nullptr;
    if (!create_pfx(kDustPid, kDustPid, pfx_statue_dust_run, &e,
                    &truv_pfx_table[TRUV_STATUE_BREAK_DUST]) ||
        !e)
        return nullptr;
    if (!zyp_place_emitter(e, p)) return nullptr;
    zyp_set_push(e, v ? *v : RwV3d{0, 0, 0});
    // The count goes straight in as the birth rate. With a count of 0 the first tick adds no dust
    // and ends the effect.
    e->instance.spawn.birth_rate = count;
    zyp_box_height(e) = spread;
    return e;
}

// ---- per-tick routines ----

f32 pfx_statue_break_run() {
    return shard_run(kStatueShards);
}
f32 pfx_statue_base_break_run() {
    return shard_run(kBaseShards);
}
f32 pfx_skull_break_run() {
    return shard_run(kSkullShards);
}

f32 pfx_statue_dust_run() {
    pfx* e = apfx;
    const zyp_particles w(&e->instance);
    if (!w.tabled()) return -1.0f;
    const f32 speed = game_speed;
    const f32 d = std::pow(0.98f, speed);
    const zyp_age_tables tables = {statue_dust_sizes, statue_dust_alphas, DUST_LIFE, true};
    zyp_hand_walk(
        w, ZYP_MOVED_UPDATED, [&](s32 i) { return w.age_of(i) > f32(DUST_LIFE); },
        [&](s32 i) {
            f32* v = w.velocity(i);
            // Drag acts on the sideways speed only and there is no gravity, so dust keeps the
            // vertical speed it was born with.
            v[0] *= d;
            v[2] *= d;
            w.advance(i, speed);
            zyp_age_step(w, i, tables, speed);
        });
    if (e->instance.spawn.birth_rate != 0) {
        // The count must be taken before the rate is cleared, as in shard_births.
        const s32 n = zyp_burst_births(w);
        e->instance.spawn.birth_rate = 0;
        if (apfx_emitter_obj) {
            const RwV3d o = apfx_emitter_obj->pos;
            const RwV3d push = zyp_push(e);
            const f32 h = zyp_box_height(e) * 0.5f;
            const u32 first = packed(kTombStone.r, kTombStone.g, kTombStone.b, 255);
            for (s32 b = 0; b < n; ++b) {
                const s32 i = w.add();
                const f32 x = o.x - 0.3f + frand(0.6f);
                const f32 y = o.y - h + frand(2.0f * h);
                const f32 z = o.z - 0.2f + frand(0.4f);
                w.set_at(i, x, y, z);
                f32* v = w.velocity(i);
                v[0] = push.x - 0.001f + frand(0.002f);
                // The vertical scatter runs from -0.01 to 0.02 around the push, so most of the
                // dust rises.
                v[1] = push.y - 0.01f + frand(0.03f);
                v[2] = push.z - 0.001f + frand(0.002f);
                w.age_of(i) = 0.0f;
                w.set_size(i, 1.0f);
                w.set_colour(i, first);
            }
        }
    }
    return e->instance.live_count > 0 ? 1.0f : -1.0f;
}
