/*
 * Turns named start calls into a trail that follows an object, a burst at an object, or nothing
 * but an entry in the log. The start functions pass their own names, which is what
 * projectile_fx_count searches for. trail creates the effect and fills its user words;
 * p_least_projectile_trail, the effect's routine, then reads the object link, start size and
 * remaining shedding ticks from those words. Both trail and burst write the log entry before
 * testing for a null object, so a call that shows nothing is still counted.
 */
#include "effects/projectile_fx_least.h"

#include "assets/section.h"
#include "kernel/main.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "pfx/emitter.h"
#include "pfx/fx.h"
#include "pfx/texture_anim.h"

#include <cmath>
#include <cstring>

// A ring: entry count % 64 is the next one written, so the 65th call overwrites the first.
projectile_fx_calls least_projectile_fx = {};

namespace {

constexpr u32 kGameFireSheet = 0x10075;

// How an art is cut into flip-book cells: sheet pixels, cell size, cells, ticks per cell.
struct sheet_cut {
    u32 art;
    s32 sheet, cell_w, cell_h, cells;
    f32 ticks;
};
// The cells fill their square sheet: 64 / 16 gives 4 by 4 = 16 cells, 128 / 64 gives 2 by 2 = 4.
// At 1.5 ticks a cell, 16 cells take 24 ticks a round.
constexpr sheet_cut kCuts[] = {
    {kGameFireSheet, 64, 16, 16, 16, 1.5f}, {0x808C0013, 64, 16, 16, 16, 1.5f},
    {0x80EA000D, 64, 16, 16, 16, 1.5f},     {0x80ED000D, 64, 16, 16, 16, 1.5f},
    {0x80960005, 128, 64, 64, 4, 3.0f},     {0x80DE0016, 64, 16, 16, 16, 2.0f},
};
constexpr s32 kSpriteSize = 32; // every other projectile art is one 32-pixel sprite
// Ticks a trail still sheds sprites; 0: while its object lives.
constexpr s32 kEmitTicksWord = PFX_USER_FLOAT + 1;

// The name is kept as a bare pointer, so it must outlive the log; the callers here pass string
// literals.
void record(const char* name, const qxobj* obj, u32 art) {
    projectile_fx_calls& c = least_projectile_fx;
    c.call[c.count % PROJECTILE_FX_CALLS_KEPT] = {name, obj, art, exec_tick_ctr};
    ++c.count;
}

// The first section slot that holds the art (a fighter's shared art is in its player's slot).
s32 slot_of(u32 art) {
    for (s32 slot = 0; slot < ANY_SECTION_SLOT; ++slot)
        if (is_artid_in_section_slot(slot, art)) return slot;
    // Reached when no single slot holds the art; set_pfx_texture then gets ANY_SECTION_SLOT.
    return ANY_SECTION_SLOT;
}

// An art listed in kCuts plays as a looping flip-book; the rest get a single cell, which needs no
// loop.
void dress(pfx* e, u32 art) {
    pfx_instance* inst = &e->instance;
    set_pfx_texture(inst, slot_of(art), art);
    for (const sheet_cut& c : kCuts)
        if (c.art == art) {
            pfx_texture_animate(inst, c.sheet, c.cell_w, c.cell_h, c.cells, c.ticks);
            inst->flipbook.loop = 1;
            return;
        }
    pfx_texture_animate(inst, kSpriteSize, kSpriteSize, kSpriteSize, 1, 1.0f);
}

// The vtable is compared before the cast, because the item link yields only a header; an empty
// link or another kind of item gives null.
qxobj* emitter_of(pfx* e) {
    qxhdr* h = qxitem_get(&e->emitter_obj);
    return h && h->vtbl == &vtbl_qxobj ? reinterpret_cast<qxobj*>(h) : nullptr;
}

// Sprites shed at the followed object, drifting and shrinking away; the stream stops when the
// object is gone and the effect ends with its last sprite.
f32 p_least_projectile_trail() {
    pfx* e = apfx;
    pfx_instance* inst = &e->instance;
    qxobj* emitter = emitter_of(e);
    if (!emitter) return -1.0f;
    // Taken before the emitter runs, so that after it the indices from old upward are this tick's
    // newborns.
    const s32 old = inst->live_count;
    // Running out clears the object link, which makes the code below act as if the object had
    // gone: no more sprites, then the end.
    if (f32& left = e->user[kEmitTicksWord].f; left > 0.0f) {
        left -= game_speed;
        if (left <= 0.0f) pfx_user_item_set(e, PFX_USER_OBJ, nullptr);
    }
    if (auto* follow = reinterpret_cast<qxobj*>(pfx_user_item_get(e, PFX_USER_OBJ))) {
        // The emitter moves first, so newborns scatter around this tick's position.
        emitter->pos = follow->pos;
        update_qxobj(emitter);
        pfx_emitter_run_frame(inst);
    }
    // No sprites is normal while the object is still linked, so the effect waits; without a link
    // it is finished and takes its emitter with it.
    if (inst->live_count == 0) {
        if (pfx_user_item_get(e, PFX_USER_OBJ)) return 1.0f;
        qxhdr_destroy(&emitter->header);
        return -1.0f;
    }
    const f32 start_size = e->user[PFX_USER_FLOAT].f;
    // A power keeps the shrinking independent of the step: at speed 2 the factor is 0.81, the same
    // as two steps of 0.9.
    const f32 shrink = std::pow(0.9f, game_speed);
    // At speed 1 alpha goes from 255 down by 14 a tick to 3 after 18 steps, and to 0 on the 19th,
    // inside the lifetime of 20.
    const s32 fade = static_cast<s32>(14.0f * game_speed);
    const s32 ps = pfx_get_struct_size(inst, PFXRF_POSITION);
    const s32 cs = pfx_get_struct_size(inst, PFXRF_COLOR);
    const s32 ss = pfx_get_struct_size(inst, PFXRF_SIZE);
    const s32 vs = pfx_get_struct_size(inst, PFXPP_VELOCITY);
    const s32 as = pfx_get_struct_size(inst, PFXPP_AGE);
    // Position, colour and size are read from the -1 copy and written to the -2 copy; velocity and
    // age are used in place.
    u8* pos = pfx_get_field(inst, -2, PFXRF_POSITION);
    u8* pos0 = pfx_get_field(inst, -1, PFXRF_POSITION);
    u8* col = pfx_get_field(inst, -2, PFXRF_COLOR);
    u8* col0 = pfx_get_field(inst, -1, PFXRF_COLOR);
    u8* size = pfx_get_field(inst, -2, PFXRF_SIZE);
    u8* size0 = pfx_get_field(inst, -1, PFXRF_SIZE);
    u8* vel = pfx_get_field(inst, -2, PFXPP_VELOCITY);
    u8* age = pfx_get_field(inst, -2, PFXPP_AGE);
    if (!pos || !pos0 || !col || !col0 || !size || !size0 || !vel || !age) return -1.0f;
    for (s32 i = 0; i < inst->live_count; ++i) {
        f32* p = pfx_f32_at(pos, ps, i);
        f32* v = pfx_f32_at(vel, vs, i);
        u8* c = col + static_cast<std::ptrdiff_t>(i) * cs;
        f32* s = pfx_f32_at(size, ss, i);
        f32* g = pfx_f32_at(age, as, i);
        // Newborns have no earlier values to advance from, so every property is set here and the
        // motion below is skipped.
        if (i >= old) {
            p[0] = emitter->pos.x + sfrand(0.03f);
            p[1] = emitter->pos.y + sfrand(0.03f);
            p[2] = emitter->pos.z + sfrand(0.03f);
            v[0] = sfrand(0.006f);
            v[1] = 0.004f + sfrand(0.004f);
            v[2] = sfrand(0.006f);
            *s = start_size;
            *g = 0.0f;
            c[0] = c[1] = c[2] = c[3] = 255;
            continue;
        }
        const f32* q = pfx_f32_at(pos0, ps, i);
        for (int a = 0; a < 3; ++a)
            p[a] = q[a] + v[a] * game_speed;
        const u8* c0 = col0 + static_cast<std::ptrdiff_t>(i) * cs;
        std::memcpy(c, c0, 3);
        // The test keeps the byte from wrapping: 10 less 14 would become 252, a nearly opaque
        // sprite.
        c[3] = c0[3] > fade ? static_cast<u8>(c0[3] - fade) : 0;
        *s = *pfx_f32_at(size0, ss, i) * shrink;
        *g += game_speed;
    }
    // Comes after the loop, since old separates survivors from newborns by index and removing
    // sprites earlier would upset that.
    pfx_generic_kill(e);
    return 1.0f;
}

// Gives null when there is no object or the effect could not be made, so callers that adjust the
// result must test it. Art 0 selects the fire sheet.
pfx* trail(const char* name, qxobj* follow, u32 art, f32 size) {
    record(name, follow, art);
    if (!follow) return nullptr;
    // A local copy is changed, so the shared table row stays as it is for its other users.
    pfx_template t = pfx_table[9];
    t.flags |= PFXT_CALLER_TEXTURE;
    t.birth_rate = 2;
    t.capacity = 48;
    t.lifetime = 20;
    pfx* e = nullptr;
    if (!create_pfx(0x2049, 0x2048, p_least_projectile_trail, &e, &t) || !e) return nullptr;
    if (qxobj* o = emitter_of(e)) {
        o->pos = follow->pos;
        update_qxobj(o);
    }
    pfx_user_item_set(e, PFX_USER_OBJ, &follow->header);
    e->user[PFX_USER_FLOAT].f = size;
    // Zero sets no time limit; a caller that wants one overwrites this word after trail returns.
    e->user[kEmitTicksWord].f = 0.0f;
    e->sort_bias = -2000.0f;
    dress(e, art ? art : kGameFireSheet);
    return e;
}

// Unlike trail, art 0 puts no sheet in its place: the explosion keeps the texture it was made
// with.
void burst(const char* name, qxobj* at, u32 art) {
    record(name, at, art);
    if (!at) return;
    const RwV3d still = {0.0f, 0.0f, 0.0f};
    if (pfx* e = make_fireball_explosion(&at->pos, &still, &pfx_table[10])) {
        e->sort_bias = -2000.0f;
        if (art) dress(e, art);
    }
}

} // namespace

void clear_projectile_fx_calls() {
    least_projectile_fx = {};
}

u32 projectile_fx_count(const char* name) {
    const projectile_fx_calls& c = least_projectile_fx;
    // Before 64 calls the later entries still have null names, which strcmp must not be given.
    // After 70 calls the first 6 are overwritten and no longer counted.
    const u32 kept = c.count < PROJECTILE_FX_CALLS_KEPT ? c.count : PROJECTILE_FX_CALLS_KEPT;
    u32 n = 0;
    for (u32 i = 0; i < kept; ++i)
        if (std::strcmp(c.call[i].name, name) == 0) ++n;
    return n;
}

void start_yrvan_fire_ball_trail(qxobj* proj, u32 art) {
    trail("start_yrvan_fire_ball_trail", proj, art, 0.35f);
}
void start_yrvan_fire_ball_explode(qxobj* proj, u32 art) {
    burst("start_yrvan_fire_ball_explode", proj, art);
}
// This art has no row in kCuts, so dress shows it as one 32-pixel sprite.
void start_okthar_zap_tail(qxobj* bolt) {
    trail("start_okthar_zap_tail", bolt, 0x80B1000A, 0.3f);
}
void start_okthar_zap_explode(qxobj* bolt, qxobj*) {
    burst("start_okthar_zap_explode", bolt, 0x80B1000A);
}
void start_okthar_body_explode(qxobj* victim, f32) {
    record("start_okthar_body_explode", victim, 0);
}
void start_weskagholan_zap_trail(qxobj* proj) {
    trail("start_weskagholan_zap_trail", proj, 0x80960005, 0.4f);
}
void start_weskagholan_zap_explode(qxobj* proj, qxobj*) {
    burst("start_weskagholan_zap_explode", proj, 0x80960005);
}
void start_ulvent_zap_trail(qxobj* proj) {
    trail("start_ulvent_zap_trail", proj, 0x80C00014, 0.3f);
}
void start_ulvent_zap_explode(qxobj* proj, qxobj*) {
    burst("start_ulvent_zap_explode", proj, 0x80C00014);
}
void start_zogmar_acid_spit_trail(qxobj* proj, qxobj*, qxpdata_plyr*) {
    trail("start_zogmar_acid_spit_trail", proj, 0x80E30017, 0.2f);
}
void start_zogmar_acid_spit_steam(qxobj* proj, qxobj*) {
    record("start_zogmar_acid_spit_steam", proj, 0);
}
void start_zogmar_acid_spit_explode(qxobj* proj, qxobj*, qxobj*) {
    burst("start_zogmar_acid_spit_explode", proj, 0x80E30017);
}
void start_zogmar_acid_explode_steam(qxobj* proj, qxobj*, qxobj*) {
    record("start_zogmar_acid_explode_steam", proj, 0);
}
void start_irbeth_kiss() {
    record("start_irbeth_kiss", nullptr, 0);
}

// The hat's trail is a short streak: the hat flies until it is back on its holder's head.
void start_zehnupavro_hat_trail(qxobj* hat) {
    // At speed 1 the limit runs out on the 40th tick, even if the hat is still there.
    if (pfx* e = trail("start_zehnupavro_hat_trail", hat, 0, 0.25f))
        e->user[kEmitTicksWord].f = 40.0f;
}
void start_zehnupavro_hat_trail_explode(qxobj* hat) {
    burst("start_zehnupavro_hat_trail_explode", hat, 0);
}
void start_zehnupavro_hat_explode(qxobj* victim) {
    record("start_zehnupavro_hat_explode", victim, 0);
}
void start_duskelvehra_skull_flames(qxobj* skull, qxobj*) {
    trail("start_duskelvehra_skull_flames", skull, 0, 0.3f);
}
void start_duskelvehra_skull_smoke(qxobj* skull, qxobj*) {
    record("start_duskelvehra_skull_smoke", skull, 0);
}
void start_duskelvehra_skull_explode(qxobj* skull, qxobj*) {
    burst("start_duskelvehra_skull_explode", skull, 0);
}
void start_duskelvehra_skull_blood(qxobj* victim, qxpdata_plyr*) {
    record("start_duskelvehra_skull_blood", victim, 0);
}
