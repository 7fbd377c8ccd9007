// Lens flares: a row of additive sprites on the line from the screen centre toward the sun,
// fading toward the edge of a 40-degree cone and hidden by the arena's obstructions.
#include <cmath>

#include "kernel/qx_math.h"
#include "kernel/qx_obj.h"
#include "pfx/fx.h"
#include "platform/kit3d/RwRenderState.h"
#include "render/display.h"
#include "render/image.h"
#include "stage/cam.h"

// Runs one lens flare as a process in two stages: the first waits, copies the sun position and
// builds the sprites, and the second loops once per tick, measuring the sun's angle from the
// camera and testing the obstructions. The sprites and their shown or hidden state live in the
// file-wide flare_data, so a single flare can run at a time. Setup has to fill flare_data before
// the loop reads it. When the camera object is gone, the loop destroys the sprites and ends the
// process.
RwV3d sun = {};
flare_state flare_data = {};

namespace {

constexpr s32 kSharedSlot = 18;
constexpr f32 kRayGuard = 0.0001f;

// Callers check on_screen first and call this on a change, so a sprite is not inserted or pulled
// twice in a row.
void show_sprites(bool on) {
    for (s32 i = 0; i < flare_data.count; ++i)
        if (screen_obj* o = flare_data.entries[i].obj) {
            if (on)
                insert_screen_obj(o);
            else
                pull_screen_obj(o);
        }
    flare_data.on_screen = on;
}

// Sprites on show are pulled before they are destroyed, and the entries are cleared so no stale
// pointer remains. Control does not come back to the caller.
[[noreturn]] void end_flare() {
    for (s32 i = 0; i < flare_data.count; ++i) {
        if (flare_data.on_screen && flare_data.entries[i].obj)
            pull_screen_obj(flare_data.entries[i].obj);
        if (flare_data.entries[i].obj) destroy_screen_obj(flare_data.entries[i].obj);
        flare_data.entries[i] = {};
    }
    flare_data.count = 0;
    flare_data.on_screen = 0;
    qxproc_die();
}

// Makes angles signed so the cone test can use fabs: 350 degrees becomes -10. A single turn is
// taken off, and only from above.
f32 wrap(f32 a) {
    return a > kQxPi ? a - kQxTwoPi : a;
}

// The crossing of the plane coordinate k (index into a vector) with the other two strictly
// inside the rectangle, in front of the origin.
s32 crosses(const RwV3d& o, const RwV3d& d, const flare_obstruction& r, s32 k) {
    const f32 ov[3] = {o.x, o.y, o.z};
    const f32 dv[3] = {d.x, d.y, d.z};
    const f32 lo[3] = {r.min.x, r.min.y, r.min.z};
    const f32 hi[3] = {r.max.x, r.max.y, r.max.z};
    // A ray nearly parallel to the plane has no usable crossing, and the division below would blow
    // up.
    if (dv[k] > -kRayGuard && dv[k] < kRayGuard) return 0;
    const f32 t = (r.plane - ov[k]) / dv[k];
    if (t <= 0.0f) return 0;
    for (s32 j = 0; j < 3; ++j) {
        if (j == k) continue;
        const f32 c = ov[j] + t * dv[j];
        // Written as a negated test so that a NaN coordinate also counts as a miss.
        if (!(c > lo[j] && c < hi[j])) return 0;
    }
    return 1;
}

} // namespace

// The pointers are stored, not what they point to. The sun and lens rows are read after a 120-tick
// sleep and the obstructions on every visible tick, so all must outlive this call.
qxproc* start_lensflare(const RwV3d* sun_pos, const lens_row* lens,
                        const flare_obstruction* obstructions, s32 count) {
    qxhdr* data = nullptr;
    qxproc* p = create_qxproc_generic_tinystack(PID_LENS_FLARE, PRIORITY_LENS_FLARE, lensflare_proc,
                                                sizeof(lensflare_data), &data);
    if (!p || !data) return nullptr;
    auto* d = reinterpret_cast<lensflare_data*>(data);
    d->sun = sun_pos;
    d->lens = lens;
    d->obstructions = obstructions;
    d->num_obstructions = count;
    return p;
}

f32 lensflare_proc() {
    qxproc_sleep(120.0f);
    const auto* d = reinterpret_cast<const lensflare_data*>(apdata);
    if (!d || !d->sun || !d->lens) return -1.0f;
    sun = *d->sun;
    flare_data = {};
    s32 n = 0;
    // The table ends at a row with null art; rows past LENS_MAX_SPRITES are ignored.
    for (const lens_row* r = d->lens; r->art && n < LENS_MAX_SPRITES; ++r) {
        flare_entry& e = flare_data.entries[n];
        e.distance = r->distance;
        screen_obj* o = load_2d_pfxobj(kSharedSlot, OID_LENS_SPRITE, r->art, 0);
        // n does not advance here, so the next row reuses the slot and the entries stay without
        // gaps.
        if (!o) continue;
        // Sprites start hidden, in step with on_screen being 0 below.
        pull_screen_obj(o);
        e.obj = o;
        ++n;
        if (!o->quad) continue;
        o->x = screen_width / 2 - o->quad->width / 2;
        o->y = screen_height / 2 - o->quad->height / 2;
        o->quad->src_blend = rwBLENDSRCALPHA;
        o->quad->dst_blend = rwBLENDONE;
        e.half_height = o->quad->height / 2;
        e.half_width = o->quad->width / 2;
    }
    if (!n) return -1.0f;
    flare_data.on_screen = 0;
    flare_data.count = n;
    jump_sleep(lensflare_proc2, 1.0f);
    return -1.0f;
}

f32 lensflare_proc2() {
    for (;;) {
        if (!camera_obj) end_flare();
        const auto* data = reinterpret_cast<const lensflare_data*>(apdata);
        const RwV3d eye = camera_obj->pos;
        RwV3d d = {sun.x - eye.x, sun.y - eye.y, sun.z - eye.z};
        const f32 len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
        RwV3d ang;
        v3_to_xy_ang(&ang, &d);
        // Angles relative to the view direction; roll plays no part in the placement.
        ang = {-ang.x - camera_obj->ang.x, ang.y - camera_obj->ang.y, 0.0f};
        norm_angles_v3(&ang);
        const f32 x = wrap(ang.x);
        const f32 y = wrap(ang.y);
        bool visible = std::fabs(y) < LENS_CONE && std::fabs(x) < LENS_CONE;
        if (visible && data && data->obstructions)
            for (s32 i = 0; i < data->num_obstructions && visible; ++i)
                if (rayintersection(&eye, &d, &data->obstructions[i])) visible = false;
        if (visible) {
            // Positions are set before the sprites are inserted, so they don't appear for a moment
            // where they last stood.
            for (s32 i = 0; i < flare_data.count; ++i)
                update_flare_position(i, y / LENS_CONE, x / LENS_CONE);
            if (!flare_data.on_screen) show_sprites(true);
        } else if (flare_data.on_screen) {
            show_sprites(false);
        }
        qxproc_sleep(1.0f);
    }
}

// a and b are the sun's offsets as fractions of the cone, -1 to 1. With a 640-wide screen, a =
// 0.5, distance 1 and half_width 16, x is 320 + 160 - 16 = 464. A negative distance puts the
// sprite on the far side of the centre.
void update_flare_position(s32 i, f32 a, f32 b) {
    if (i < 0 || i >= flare_data.count) return;
    const flare_entry& e = flare_data.entries[i];
    screen_obj* o = e.obj;
    if (!o) return;
    const s32 cx = screen_width / 2;
    const s32 cy = screen_height / 2;
    o->x = s32(f32(cx) + f32(cx) * a * e.distance - f32(e.half_width));
    o->y = s32(f32(cy) + f32(cy) * b * e.distance - f32(e.half_height));
    // The larger offset sets the fade: 1.0 at the centre, 0.25 at the cone's edge. For a = 0.5 and
    // b = 0.2, f is 0.625 and alpha 159.
    const f32 f = 0.25f + 0.75f * (1.0f - std::max(std::fabs(a), std::fabs(b)));
    if (pfx2d_obj* q = o->quad) {
        const u8 alpha = u8(s32(255.0f * f) & 0xFF);
        for (pfx2d_corner& c : q->corners) c.alpha = alpha;
        q->dirty = 1;
    }
}

s32 rayintersection(const RwV3d* origin, const RwV3d* dir, const flare_obstruction* o) {
    if (!origin || !dir || !o) return 0;
    // Any axis other than 0 or 1 is taken as z.
    return crosses(*origin, *dir, *o, o->axis == 0 ? 0 : o->axis == 1 ? 1 : 2);
}
