/*
 * Answers whether a point lies over an arena's floor, over nothing or on its rim, with one routine
 * per floor shape and a table that picks the routine by arena id. The tests work mostly on squared
 * distance from the origin in the x-z plane, which avoids square roots; height matters only on a
 * rim.
 */
#include "effects/yzu.h"

#include "stage/bgnd.h"

// The centres lie about 22.51 from the origin, outside the ring's outer radius of 15.89; with
// radius 7.7 the holes bite inward to about 14.81.
const RwV3d canvass_hole_0 = {18.21f, 0.0f, -13.23f};
const RwV3d canvass_hole_1 = {-6.95f, 0.0f, -21.41f};
const RwV3d canvass_hole_2 = {-22.518f, 0.0f, 0.0f};
const RwV3d canvass_hole_3 = {-6.95f, 0.0f, 21.41f};
const RwV3d canvass_hole_4 = {18.21f, 0.0f, 13.23f};

namespace {

f32 r2_of(const RwV3d* p) {
    return p->x * p->x + p->z * p->z;
}

f32 absf(f32 v) {
    return v < 0.0f ? -v : v;
}

// A point above the rim's surface counts as over the floor and leaves q untouched.
s32 on_rim(const RwV3d* p, RwV3d* q, f32 height) {
    if (p->y > height) return BGND_CHK_FLOOR;
    if (q) *q = {p->x, height, p->z};
    return BGND_CHK_RIM;
}

} // namespace

s32 bgnd_chk_pnt_no_need(const RwV3d*, RwV3d*) {
    return BGND_CHK_FLOOR;
}

s32 bgnd_chk_pnt_circle(const RwV3d* p, RwV3d*) {
    // An arena id outside the table gives radius 0, and no squared distance is below 0, so the
    // answer is no floor.
    const f32 r = current_bgnd >= 0 && current_bgnd < NUM_BGNDS ? bgnd_table[current_bgnd].radius : 0.0f;
    return r2_of(p) < r * r ? BGND_CHK_FLOOR : BGND_CHK_NO_FLOOR;
}

s32 bgnd_chk_pnt_holmvar(const RwV3d* p, RwV3d*) {
    return r2_of(p) < 83.8486328125f ? BGND_CHK_FLOOR : BGND_CHK_NO_FLOOR;
}

s32 bgnd_chk_pnt_seabeast(const RwV3d* p, RwV3d* q) {
    constexpr f32 kRim = BGND_CHK_RIM_TOP;
    constexpr f32 kBridgeStart = 9.156889915f;
    const f32 r2 = r2_of(p);
    // The limits are squares: 10.25 ends the round floor and 10.75 its rim.
    if (r2 < 105.0625f) return BGND_CHK_FLOOR;
    f32 a, b;
    if (p->x > kBridgeStart || p->x < -kBridgeStart) {
        a = p->x;
        b = p->z;
    } else if (p->z > kBridgeStart || p->z < -kBridgeStart) {
        a = p->z;
        b = p->x;
    } else {
        return r2 < 115.5625f ? on_rim(p, q, kRim) : BGND_CHK_NO_FLOOR;
    }
    // Dropping the signs lets one test serve all four bridges. For x = -11, z = 4.5, a is 11 and b
    // is 4.5: past the 4.25 half-width but under 4.75, so on the rim.
    a = absf(a);
    b = absf(b);
    if (a < 12.25f) {
        if (b < 4.25f) return BGND_CHK_FLOOR;
        return b < 4.75f ? on_rim(p, q, kRim) : BGND_CHK_NO_FLOOR;
    }
    return a < 12.75f ? on_rim(p, q, kRim) : BGND_CHK_NO_FLOOR;
}

s32 bgnd_chk_pnt_canvass(const RwV3d* p, RwV3d* q) {
    constexpr f32 kFloor2 = 200.93063354f;
    const f32 r2 = r2_of(p);
    if (r2 < kFloor2) return BGND_CHK_FLOOR;
    if (r2 >= 252.49211121f) return BGND_CHK_NO_FLOOR;
    const RwV3d* hole = nullptr;
    if (p->x > 10.569f) {
        hole = p->z > 6.192f ? &canvass_hole_4 : p->z < -6.192f ? &canvass_hole_0 : nullptr;
    } else if (p->x >= 1.208f) {
        hole = nullptr;
    } else if (p->x > -8.613f) {
        hole = p->z > 13.339f ? &canvass_hole_3 : p->z < -13.339f ? &canvass_hole_1 : nullptr;
    } else if (p->x < -14.8557f && p->z > -3.893f && p->z < 3.893f) {
        hole = &canvass_hole_2;
    }
    if (hole) {
        const f32 dx = p->x - hole->x, dz = p->z - hole->z;
        if (dx * dx + dz * dz <= 59.29f) return BGND_CHK_NO_FLOOR;
    }
    // The ring slopes up from the floor's edge.
    const f32 h = 0.01f + 0.031f + 0.001834f * (r2 - kFloor2);
    // h rises from 0.041 at the floor's edge to about 0.136 at the outer radius.
    if (p->y <= h && q) {
        *q = {p->x, h, p->z};
        return BGND_CHK_RIM;
    }
    return BGND_CHK_NO_FLOOR;
}

// Position is the arena id, so order matters: 1, 7 and 11 have their own shapes, 0, 3 and 5 use
// the circle.
const bgnd_chk_pnt_fn bgnd_chk_pnt[25] = {
    bgnd_chk_pnt_circle,  bgnd_chk_pnt_canvass, bgnd_chk_pnt_no_need, bgnd_chk_pnt_circle,
    bgnd_chk_pnt_no_need, bgnd_chk_pnt_circle,  bgnd_chk_pnt_no_need, bgnd_chk_pnt_holmvar,
    bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_seabeast,
    bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need,
    bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need,
    bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need, bgnd_chk_pnt_no_need,
    bgnd_chk_pnt_no_need};
