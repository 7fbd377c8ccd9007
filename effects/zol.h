#pragma once
// The fighter effect family: its template table izk_pfx_table, the user words its members keep,
// the building blocks of their hand-written particle loops, the common starting steps and the
// effect-by-id entry vordask_function.
//
// A member is a starting routine (start_..., or a case of vordask_function) and a per-frame
// routine (pfx_...) run as its effect's process: it walks the live particles itself each tick
// through a zol_particles view, removes the dead ones, updates the rest from the previous render
// frame into the current one, gives birth after the survivors and returns 1.0 (again) or -1.0
// (end).
#include "kernel/qx_struct.h"
#include "pfx/particle.h"
#include "pfx/qx_particle.h"
#include "platform/kit3d/RwMatrix.h"
#include "platform/os/OSTypes.h"

struct qxobj;
struct qxproc;
struct qxpdata_plyr;

// ---- the template table ----

inline constexpr s32 IZK_PFX_ROWS = 72;
extern const pfx_template izk_pfx_table[IZK_PFX_ROWS];

// Rows by member, where this file's users name them.
enum izk_row : s32 {
    IZK_FATMAN_BARF = 0,
    IZK_FATMAN_BARF_SPLAT = 1,
    IZK_GETUP_FIST_SMOKE = 67,
    IZK_ATTACH_SMOKE_TO_BONE = 68,
    IZK_REACT_ATTACH_SMOKE_TO_BONES = 69,
    IZK_SPIT = 70,
    IZK_BUDDAH_ACID_SMOKE = 71,
};

// Row 1's builder: the splat's quads lie flat on the floor (fixed axes x and z), nudged 0.05
// down.
void mkpfx_build_fatman_barf_splat(pfx_instance* inst);

// ---- user words ----
//
// The record's seventeen words as the family names them: 0-1 user_obj (a weak reference),
// 2-5 user_int[0..3], 6-10 user_float[0..4], 11-13 a point (the vomit's splat point), 14 user_rec.

inline constexpr s32 ZOL_USER_INTS = 4;
inline constexpr s32 ZOL_USER_FLOATS = 5;
static_assert(PFX_USER_INT + ZOL_USER_INTS <= PFX_USER_FLOAT);
static_assert(PFX_USER_FLOAT + ZOL_USER_FLOATS <= PFX_USER_POINT);
static_assert(PFX_USER_POINT + 3 <= PFX_USER_REC && PFX_USER_REC < PFX_USER_WORDS);

template <s32 K> inline s32& user_int(pfx* e) {
    static_assert(K >= 0 && K < ZOL_USER_INTS);
    return e->user[PFX_USER_INT + K].i;
}
template <s32 K> inline f32& user_float(pfx* e) {
    static_assert(K >= 0 && K < ZOL_USER_FLOATS);
    return e->user[PFX_USER_FLOAT + K].f;
}
inline RwV3d user_point(const pfx* e) {
    return {e->user[PFX_USER_POINT].f, e->user[PFX_USER_POINT + 1].f, e->user[PFX_USER_POINT + 2].f};
}
inline void set_user_point(pfx* e, const RwV3d& p) {
    e->user[PFX_USER_POINT].f = p.x;
    e->user[PFX_USER_POINT + 1].f = p.y;
    e->user[PFX_USER_POINT + 2].f = p.z;
}
inline qxpdata_plyr* user_rec(const pfx* e) {
    return static_cast<qxpdata_plyr*>(e->user[PFX_USER_REC].p);
}
inline void set_user_rec(pfx* e, qxpdata_plyr* r) {
    e->user[PFX_USER_REC].p = r;
}
// user_obj resolved: the object, or 0 when it is gone or its record was reused.
qxobj* user_obj(const pfx* e);
void set_user_obj(pfx* e, qxobj* obj);

// ---- the particle loop ----

// The field arrays of one effect for this tick: the current render frame (written), the
// previous one (read) and the property records, each with its stride. A field the member needs
// but its row's masks lack makes the view unusable: the effect is reported (pfx_halt) and its
// routine ends it without a write.
struct zol_particles {
    pfx_instance* inst;
    u8 *pos, *pos0, *col, *col0, *size, *size0, *rot, *rot0;
    u8 *vel, *age, *f5, *f6, *i7, *i8;
    s32 rs, ps; // render and property strides
    bool ok;

    // need: the render and property mask bits the routine uses.
    zol_particles(pfx_instance* i, u32 need_render, u32 need_props);

    s32 live() const { return inst->live_count; }
    f32* at(s32 i) const { return pfx_f32_at(pos, rs, i); }
    const f32* at0(s32 i) const { return pfx_f32_at(pos0, rs, i); }
    u8* colour(s32 i) const { return col + static_cast<std::ptrdiff_t>(i) * rs; }
    u8* colour0(s32 i) const { return col0 + static_cast<std::ptrdiff_t>(i) * rs; }
    f32& size_of(s32 i) const { return *pfx_f32_at(size, rs, i); }
    f32& size0_of(s32 i) const { return *pfx_f32_at(size0, rs, i); }
    f32& rot_of(s32 i) const { return *pfx_f32_at(rot, rs, i); }
    f32& rot0_of(s32 i) const { return *pfx_f32_at(rot0, rs, i); }
    f32* velocity(s32 i) const { return pfx_f32_at(vel, ps, i); }
    f32& age_of(s32 i) const { return *pfx_f32_at(age, ps, i); }
    f32& f5_of(s32 i) const { return *pfx_f32_at(f5, ps, i); }
    f32& f6_of(s32 i) const { return *pfx_f32_at(f6, ps, i); }
    s32& i7_of(s32 i) const { return *pfx_s32_at(i7, ps, i); }
    s32& i8_of(s32 i) const { return *pfx_s32_at(i8, ps, i); }

    void set_at(s32 i, const RwV3d& p) const;
    // Current position = previous position + velocity x k (game_speed, or 1 unscaled).
    void advance(s32 i, f32 k) const;
    // The previous colour (as changed in place) into the current frame.
    void colour_forward(s32 i) const;
    void size_forward(s32 i) const { size_of(i) = size0_of(i); }
    void set_colour(s32 i, u8 r, u8 g, u8 b, u8 a) const;
    // A newborn at slot i: position, velocity, colour (4 bytes), size, AGE 0.
    void born(s32 i, const RwV3d& at, const RwV3d& v, const u8* rgba, f32 size) const;
    void set_velocity(s32 i, const RwV3d& v) const;

    // Slot i takes particle last's previous render record and its property record.
    void copy_into(s32 i, s32 last) const;
};

// What becomes of the particle moved into a freed slot.
enum zol_moved {
    ZOL_MOVED_RETESTED, // it is tested next, as any other
    ZOL_MOVED_UPDATED,  // it is updated at once, untested
};

// Removes particle i: the last live particle is copied into slot i and the live count falls.
void zol_remove(const zol_particles& w, s32 i);

// dies(i) decides removal, keep(i) updates a survivor. The live count is read again at every test.
template <class Dies, class Keep>
void zol_walk(const zol_particles& w, zol_moved moved, Dies dies, Keep keep) {
    s32 i = 0;
    while (i < w.inst->live_count) {
        if (dies(i)) {
            zol_remove(w, i);
            if (moved == ZOL_MOVED_RETESTED || i >= w.inst->live_count) continue;
        }
        keep(i);
        ++i;
    }
}

// The room test, in the four forms the members use: births < capacity - count (+ 1), where
// count is the live count at the tick's start (n0) or after this tick's removals.
enum zol_room_form {
    ZOL_ROOM_START,        // births < capacity - n0
    ZOL_ROOM_START_PLUS1,  // births < capacity - n0 + 1
    ZOL_ROOM_AFTER,        // births < capacity - live
    ZOL_ROOM_AFTER_PLUS1,  // births < capacity - live + 1
};
bool zol_room(const pfx_instance* inst, zol_room_form form, s32 n0, s32 births);

// n births at once: the live count is raised first and the index of the first new slot returned
// (they follow the survivors); -1 with nothing changed when they do not all fit.
s32 zol_births(pfx_instance* inst, s32 n);

// n births at once (zol_births), each set up by born(i); nothing when they do not all fit.
template <class Born> void zol_each_birth(pfx_instance* inst, s32 n, Born born) {
    const s32 first = zol_births(inst, n);
    for (s32 j = 0; first >= 0 && j < n; ++j)
        born(first + j);
}

// trunc(k x game_speed), in single precision.
s32 zol_step(f32 k);
// alpha - step in signed arithmetic; true (nothing stored) when the result is at or below floor,
// else the result is stored.
bool zol_fade(u8& alpha, s32 step, s32 floor);
// A named byte addition: wraps as a byte does.
inline u8 zol_byte_add(u8 v, s32 d) {
    return static_cast<u8>(v + d);
}
// The fade that waits for a hold: nothing while hold is above 0, else zol_fade.
inline bool zol_fade_after(f32 hold, u8& alpha, s32 step, s32 floor) {
    return !(hold > 0.0f) && zol_fade(alpha, step, floor);
}
// The unit vector; that of the zero vector is zero.
RwV3d zol_unit(const RwV3d& v);
// A bone's world position; the object's own position for a bone it lacks.
RwV3d zol_bone_pos(qxobj* obj, s32 bone);
// A bone's world matrix; identity for a bone it lacks.
const RwMatrix* zol_bone_matrix(qxobj* obj, s32 bone);

// Lowers every positive timer by game_speed; one that is not above 0 becomes 0.
void zol_count_down(f32& timer);

// The family's usual end of a tick: while the life user_float[0] is above 0 it runs down and the
// effect goes on as long as a particle lives; a spent life or no particle ends it.
bool zol_life_runs(pfx* e);
// A blood drop that reached the floor: it rests at 0.01 and lays one splat there with the blood
// art of kind 8 of user_rec (the blood system decides whether it shows).
void zol_land_blood_drop(pfx* e, const zol_particles& w, s32 i);

// ---- starting steps ----

struct zol_flipbook {
    s32 sheet, cell_w, cell_h, frames;
    f32 ticks;
};
inline constexpr zol_flipbook ZOL_PUFF_FLIPBOOK = {64, 16, 16, 16, 2.0f};

// create_pfx with the id twice from row; sort bias -1000.0. The record, or 0 (nothing made).
pfx* zol_create(u32 id, f32 (*routine)(), s32 row);
// The texture from the slot; a missing art draws untextured and is reported once. With a
// flip-book, also the flip-book and mode 0.
void zol_texture(pfx* e, s32 slot, u32 art, const zol_flipbook* fb);
// The shared-art slot of a fighter object (0x1001: 3, 0x1002: 9, else 18).
s32 zol_shared_slot(const qxobj* obj);
// Births per tick and capacity; the capacity is never raised above the row's.
void zol_set_rates(pfx* e, s32 births, s32 capacity);
// Binds the emitter to the object's frame without ownership: the object never dies with the
// effect.
void zol_bind_to_obj(pfx* e, qxobj* obj);
// The object the emitter is bound to (a row-1 effect's own frame object), or 0 when gone.
qxobj* zol_emitter_obj(const pfx* e);
// Ends a row-1 effect's own frame object through its weak reference.
void zol_destroy_own_obj(pfx* e);
// A routine's result for a row-1 member: 1.0 to go on, else -1.0 with its own frame object
// destroyed.
f32 zol_result_own(pfx* e, bool go_on);
// Puts the own frame object (if any) at the point, once.
void zol_place_own_obj(pfx* e, const RwV3d& at);
// The point at the struck fighter's x and z and the projectile's height (either may be 0).
RwV3d zol_strike_point(const qxobj* struck, const qxobj* proj);

// The two ends by life: `zol_life_while_live` counts a live timer down and goes on while a
// particle lives; `zol_life_unless_empty` ends at once with no particle left, else counts down
// and goes on. Both end (false) once the life is at or below 0.
bool zol_life_while_live(pfx* e, f32& life);
bool zol_life_unless_empty(pfx* e, f32& life);

// ---- a shared member shape ----

// A trail of puffs converging on a flying object, of which about 2 in 100 are drops that fall
// off and lay a splat where they pass below the floor (the blood ball's and the acid spit's).
// Nothing happens while the delay user_float[2] lasts; then puffs fade by 20 a tick (removal
// below 30), anything past AGE 120 goes, and the trail ends with its last particle or its life
// user_float[0]. Kinds are in the integer field: 0 a puff, 1 a drop.
struct zol_drip_trail {
    f32 behind;   // the birth sphere's centre: the object's position - behind x its velocity
    s32 ages;     // a puff's AGE grows by game_speed this many times a tick
    f32 size_cap; // sizes grow by 0.01 x game_speed up to it
    u8 colour[4];
    f32 size;
    // A drop under the floor: it rests at y 0.01 and lays its splat.
    void (*splat)(pfx* e, const zol_particles& w, s32 i);
};
// The routine's body for the running effect; births at the source while it lives.
f32 zol_run_drip_trail(const zol_drip_trail& k, qxobj* source);

// A splash of drops thrown up from the own frame object in the first tick (turned by its
// matrix) that fall; a drop whose AGE is the mark 1.0 (1 in 10) lays a splat where it reaches
// the floor, the others vanish there. AGE is never advanced. It ends with its last drop or its
// life user_float[0], its own frame object with it.
struct zol_splash {
    zol_room_form room; // against the live count at the tick's start, so births come once
    u8 colour[4];
    void (*splat)(pfx* e, const zol_particles& w, s32 i);
};
f32 zol_run_splash(const zol_splash& k);
// The common end: false (end) when no particle is left or the life (user_float[0]) has run out;
// otherwise the life falls by game_speed.
bool zol_life_left(pfx* e);
// A size below cap grows by rate x game_speed, at most to cap.
f32 zol_grow_to(f32 size, f32 rate, f32 cap);
// Whether the point lies within the arena radius of the world origin (on the floor plane).
bool zol_inside_arena(const f32* p);
// zol_life_left's end for an effect with its own object, which dies with it: 1.0 or -1.0.
f32 zol_end_own(pfx* e);
// A local vector turned by the matrix's axes (no translation).
RwV3d zol_turned(const RwMatrix& m, const RwV3d& v);

// The effect process with that id, its record, or 0.
pfx* zol_find(u32 pid);
// The record a handle names while it is live, else 0.
pfx* zol_handle(const qxitem& item);

// The running fighter's opponent object: whichever of p1_obj and p2_obj is not plyr_obj.
qxobj* zol_other_fighter();

// ---- effect by id ----

inline constexpr u32 VORDASK_IDS = 34;
// Starts effect id (ids 32 and above 33 do nothing) in the running fighter's context.
void vordask_function(u32 id);
// Whether the id starts anything yet.
bool vordask_id_bound(u32 id);
