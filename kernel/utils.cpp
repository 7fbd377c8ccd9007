/*
 * Fills caller-owned tables at a byte stride with one value or with random points, and adds a few
 * fighter and placement helpers. The fills step a byte pointer and copy with memcpy, so a place
 * may be a field inside a larger record. The random point routines check the shared random table
 * before each point. The pad routine stands apart: it reads player 0's switches and sticks and
 * changes the object in place, one step per call.
 */
#include "kernel/utils.h"

#include <cstring>

#include "kernel/gxMath.h"
#include "kernel/mtRand2.h"
#include "kernel/qx_obj.h"
#include "kernel/switch.h"
#include "platform/kit3d/RwFrame.h"
#include "stage/cam.h"

// The 24 must stay last: am_i_female stops on it, so an id of 24 itself gives 0.
const s32 female_char_list[6] = {9, 4, 11, 15, 17, 24};

namespace {

constexpr s32 kFighterIdEnd = 24;
constexpr f32 kTwoPi = 6.2831855f;

template <typename T> s32 fill_strided(s32 count, void* first, s32 stride, T value) {
    if (count < 1) return 0;
    auto* p = static_cast<unsigned char*>(first);
    for (s32 i = 0; i < count; ++i, p += stride)
        std::memcpy(p, &value, sizeof value);
    return count;
}

// Bulk draws regenerate the table as soon as it runs out, not once a frame.
inline void refresh_random_table() {
    if (reseed_rnd_tbl) reload_rnd_tbl();
}

} // namespace

s32 fill_array_float(s32 count, void* first, s32 stride, f32 value) {
    return fill_strided(count, first, stride, value);
}

s32 fill_array_int(s32 count, s32 value, void* first, s32 stride) {
    return fill_strided(count, first, stride, value);
}

s32 generate_cube_table(s32 count, const RwV3d* low, const RwV3d* size, void* first, s32 stride) {
    auto* p = static_cast<unsigned char*>(first);
    for (s32 i = 0; i < count; ++i, p += stride) {
        refresh_random_table();
        // Separate statements fix the order of the draws as x, y, z.
        f32 x = sfrand_ab(low->x, low->x + size->x);
        f32 y = sfrand_ab(low->y, low->y + size->y);
        f32 z = sfrand_ab(low->z, low->z + size->z);
        const f32 point[3] = {x, y, z};
        std::memcpy(p, point, sizeof point);
    }
    return count;
}

s32 generate_sphere_table(s32 count, const RwV3d* centre, s32 squared, RwV3d* first, f32 rmin,
                          f32 rmax) {
    for (s32 i = 0; i < count; ++i) {
        refresh_random_table();
        f32 r;
        if (rmin == rmax) {
            r = rmax;
        } else if (squared) {
            // Squaring t crowds the radii towards rmin: with rmin 1 and rmax 5, t = 0.5 gives 2
            // instead of 3.
            f32 t = frand(1.0f);
            r = rmin + t * t * (rmax - rmin);
        } else {
            r = rmin + frand(rmax - rmin);
        }
        f32 h = sfrand(r);
        f32 a = frand(kTwoPi);
        // q is the radius of the circle that the sphere has at height h: for r = 5 and h = 3 it is
        // 4. Testing r first keeps a zero radius out of the division.
        f32 q = r != 0.0f ? r * gxMathCos(gxMathArcSin(h / r)) : 0.0f;
        first[i] = {centre->x + q * gxMathCos(a), centre->y + q * gxMathSin(a), centre->z + h};
    }
    return count;
}

void get_point_on_circle(const RwV3d* centre, RwV3d* out, f32 radius, f32 angle) {
    *out = {centre->x + radius * gxMathSin(angle), centre->y,
            centre->z + radius * gxMathCos(angle)};
}

s32 am_i_female(s32 fighter_id) {
    for (const s32* p = female_char_list; *p != kFighterIdEnd; ++p)
        if (*p == fighter_id) return 1;
    return 0;
}

namespace {

// The stick byte as a signed share of full travel: (127 - v) / 127.
f32 stick_share(u32 sticks, s32 shift) {
    // Byte 127 gives 0, byte 0 gives 1 and byte 254 gives -1; 255 goes slightly past, to -128/127.
    return f32(127 - s32((sticks >> shift) & 0xFF)) / 127.0f;
}

void move_along(qxobj* obj, const RwV3d* axis, f32 by) {
    obj->pos.x += axis->x * by;
    obj->pos.y += axis->y * by;
    obj->pos.z += axis->z * by;
}

} // namespace

void arttool_obj_ctrl_with_pad(qxobj* obj) {
    if (!obj) return;
    const RwMatrix* cam =
        Camera && RwCameraGetFrame(Camera) ? RwFrameGetLTM(RwCameraGetFrame(Camera)) : nullptr;
    if (check_switch(0, SW_L1)) obj->pos.y += camera_speed;
    if (check_switch(0, SW_L2)) obj->pos.y -= camera_speed;
    const u32 sticks = get_stick_pos(0);
    // All four bytes at 127 mean both sticks rest. One byte off centre is enough to skip the whole
    // button branch.
    if (sticks != 0x7F7F7F7Fu) {
        if (cam) {
            move_along(obj, &cam->right, stick_share(sticks, 24) * camera_speed);
            move_along(obj, &cam->at, stick_share(sticks, 16) * camera_speed);
        }
        obj->ang.x += stick_share(sticks, 8) * cam_rot_speed;
        obj->ang.y -= stick_share(sticks, 0) * cam_rot_speed;
    } else {
        if (check_switch(0, SW_LAS)) obj->pos.y += camera_speed;
        if (check_switch(0, SW_RAS)) obj->pos.y -= camera_speed;
        if (check_switch(0, SW_RLT)) obj->pos.x -= camera_speed;
        if (check_switch(0, SW_RRT)) obj->pos.x += camera_speed;
        if (cam && check_switch(0, SW_RUP)) move_along(obj, &cam->at, camera_speed);
        if (cam && check_switch(0, SW_RDN)) move_along(obj, &cam->at, -camera_speed);
        if (check_switch(0, SW_L1)) obj->ang.y -= cam_rot_speed;
        if (check_switch(0, SW_L2)) obj->ang.y += cam_rot_speed;
        if (check_switch(0, SW_R1)) obj->ang.x += cam_rot_speed;
        if (check_switch(0, SW_R2)) obj->ang.x -= cam_rot_speed;
    }
    obj->motion_flags |= QXOBJ_POS_DIRTY | QXOBJ_ANG_DIRTY;
}
